#pragma once
// A push button that shows its text (no glyph) and raises OnClick.

#include "platform/ui/control.h"
#include "platform/ui/notify_event.h"

class QPushButton;

class TBitBtn : public TControl {
 public:
  explicit TBitBtn(TComponent* owner);

  TNotifyEvent OnClick;
  // Raises OnClick as a click of the user does.
  void Click();

  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 protected:
  void ShowCaption(const std::string& caption) override;

 private:
  QPushButton* button_;
};
