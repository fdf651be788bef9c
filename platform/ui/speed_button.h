#pragma once
// A flat button that can stay down. Speed buttons of one window with the same non-zero
// GroupIndex form a group in which one at a time is down; a click on the one that is down
// leaves it down, unless AllowAllUp is set: then it raises it, so that a group of one is a
// switch. Not a tab stop.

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

  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool allow_all_up) { allow_all_up_ = allow_all_up; }

  // Besides the common settings: GroupIndex, Down, AllowAllUp and ShortCut,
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
  bool allow_all_up_ = false;
};
