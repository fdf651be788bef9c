#pragma once
// A flat button that can stay down. Speed buttons of one window with the same non-zero
// GroupIndex form a group in which one at a time is down; a click on the one that is down
// leaves it down (all-up is not allowed). Not a tab stop.

#include "platform/ui/control.h"
#include "platform/ui/notify_event.h"

class QToolButton;

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TComponent* owner);

  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int group_index);
  bool Down() const { return down_; }
  // Putting one button of a group down raises the others of the group.
  void SetDown(bool down);

  TNotifyEvent OnClick;
  // Acts as a click of the user: puts a grouped button down, then raises OnClick.
  void Click();

  // Besides the common settings: GroupIndex, Down, AllowAllUp (false only) and ShortCut,
  // a key combination as text ("Ctrl+2") that clicks the button while its window is active.
  void SetProperty(const std::string& name, const TPropertyValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 protected:
  void ShowCaption(const std::string& caption) override;

 private:
  void ShowDown();

  QToolButton* button_;
  int group_index_ = 0;
  bool down_ = false;
};
