/*
 * Wraps a checkable tool button as a speed button whose down state lives in down_ and is copied
 * onto the button's check mark by ShowDown. Every click, from the mouse or a bound short-cut, goes
 * through Click, which applies the group rule before OnClick is dispatched. SetDown raises any
 * other down button among the owner's components that has the same group index.
 */
#include "platform/ui/speed_button.h"

#include <QToolButton>

#include "platform/core/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/short_cut.h"

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner, new QToolButton, false) {
  button_ = static_cast<QToolButton*>(Widget());
  button_->setCheckable(true);
  button_->setAutoRaise(false);
  button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(button_, &QToolButton::clicked, [this] { Click(); });
}

void TSpeedButton::SetGroupIndex(int group_index) {
  group_index_ = group_index;
  if (group_index_ == 0)
    SetDown(false);
}

void TSpeedButton::SetDown(bool down) {
  if (group_index_ == 0)
    down = false;  // an ungrouped speed button only springs back
  if (down && Owner()) {
    for (int i = 0; i < Owner()->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Owner()->Components(i));
      if (other && other != this && other->group_index_ == group_index_ && other->down_) {
        other->down_ = false;
        other->ShowDown();
      }
    }
  }
  down_ = down;
  ShowDown();
}

void TSpeedButton::Click() {
  // Qt has already toggled the check mark; the group's rule decides instead.
  if (group_index_ != 0) {
    // A button that is already down goes up only with AllowAllUp; otherwise it ends down, so a
    // click on the down button of a group without AllowAllUp leaves it down.
    SetDown(!(allow_all_up_ && down_));
  } else {
    // Ungrouped, down_ is always false, so this undoes Qt's toggle and the button springs back.
    ShowDown();
  }
  if (Application)
    Application->Dispatch(OnClick, this);
}

void TSpeedButton::ShowDown() {
  button_->setChecked(down_);
}

void TSpeedButton::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "GroupIndex") {
    SetGroupIndex(IntValue(name, value));
  } else if (name == "Down") {
    SetDown(BoolValue(name, value));
  } else if (name == "ShortCut") {
    // The short-cut goes through Click, so it follows the group rule and raises OnClick as a mouse
    // click does.
    BindShortCut(button_, TextValue(name, value), [this] { Click(); });
  } else if (name == "AllowAllUp") {
    SetAllowAllUp(BoolValue(name, value));
  } else {
    TControl::SetProperty(name, value);
  }
}

void TSpeedButton::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnClick") {
    OnClick = std::move(handler);
  } else {
    TControl::SetEvent(name, std::move(handler));
  }
}

void TSpeedButton::ShowCaption(const std::string& caption) {
  button_->setText(QString::fromStdString(caption));
}
