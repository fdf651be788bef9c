#pragma once
// A push button that shows its text (no glyph) and raises OnClick, on a click or on its
// short-cut key.

#include "platform/ui/control.h"
#include "platform/ui/notify_event.h"

class QPushButton;

class TBitBtn : public TControl {
 public:
  explicit TBitBtn(TComponent* owner);

  TNotifyEvent OnClick;
  // Raises OnClick as a click of the user does.
  void Click();

  // Besides the common settings: ShortCut, a key combination as text ("Ctrl+O") that
  // clicks the button while its window is active.
  void SetProperty(const std::string& name, const TPropertyValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 protected:
  void ShowCaption(const std::string& caption) override;

 private:
  QPushButton* button_;
};
