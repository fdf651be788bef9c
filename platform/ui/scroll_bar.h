#pragma once
// A scroll bar. Its position stays within Min..Max; whenever the position really changes,
// by the program or by the user, OnChange is raised at once (for the program's settings,
// before the setting returns, so an error in the handler reaches the setter's caller), and
// never otherwise.

#include "platform/ui/control.h"
#include "platform/ui/notify_event.h"

class QScrollBar;

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TControl {
 public:
  explicit TScrollBar(TComponent* owner);

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind kind);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int PageSize() const { return page_size_; }
  int SmallChange() const { return small_change_; }
  int LargeChange() const { return large_change_; }

  // Each clamps the position into the range; EInvalidArgument "Scroll bar property out of
  // range" for a Max below Min or below PageSize, leaving the bar as it was.
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);
  void SetParams(int position, int min, int max);
  void SetPageSize(int page_size);
  void SetSmallChange(int small_change);
  void SetLargeChange(int large_change);

  // Moves the position as a move of the user does: clamped into the range, OnChange raised
  // through the application's Dispatch. For views that scroll with the wheel or a drag.
  void UserMoveTo(int position);

  TNotifyEvent OnChange;

  void SetProperty(const std::string& name, const TPropertyValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  void ShowState();
  void UserMoved(int position);

  QScrollBar* bar_;
  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int page_size_ = 0;
  int small_change_ = 1;
  int large_change_ = 1;
  bool styled_ = false;
  bool shows_thumb_ = false;
};
