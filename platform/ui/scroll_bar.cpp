#include "platform/ui/scroll_bar.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/core/exception.h"
#include "platform/ui/application.h"

namespace {

// Qt's scroll bar inverts its key controls so that Up moves a vertical bar towards its
// minimum, and with that Left and Right of a horizontal bar come out reversed. Here Left
// moves towards the minimum and Right towards the maximum.
class ScrollBarWidget : public QScrollBar {
 public:
  ScrollBarWidget() : QScrollBar(Qt::Horizontal) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (orientation() == Qt::Horizontal && plain &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
      triggerAction(event->key() == Qt::Key_Left ? SliderSingleStepSub : SliderSingleStepAdd);
      event->accept();
      return;
    }
    QScrollBar::keyPressEvent(event);
  }
};

// The style's own thumb is a lighter shade of its trough, hard to find on a light window: a
// dark thumb with an outline on a light trough shows where the view is at a glance. Sizes in
// device-independent pixels, so that a scale factor keeps the look.
constexpr const char* kVisibleThumb =
    "QScrollBar { background: #e4e4e4; border: 1px solid #a0a0a0; }"
    "QScrollBar::handle { background: #808080; border: 1px solid #505050; border-radius: 2px;"
    " min-width: 24px; min-height: 24px; }"
    "QScrollBar::handle:hover { background: #6c6c6c; }"
    "QScrollBar::handle:pressed { background: #585858; }";
// With nothing to move over, no thumb: a bar filled by its thumb would look like one to drag.
constexpr const char* kNoThumb =
    "QScrollBar { background: #e4e4e4; border: 1px solid #a0a0a0; }"
    "QScrollBar::handle { background: #e4e4e4; border: none; }";

}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TControl(owner, new ScrollBarWidget, true) {
  bar_ = static_cast<QScrollBar*>(Widget());
  ShowState();
  QObject::connect(bar_, &QScrollBar::valueChanged, [this](int value) { UserMoved(value); });
}

void TScrollBar::SetKind(TScrollBarKind kind) {
  kind_ = kind;
  bar_->setOrientation(kind == sbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TScrollBar::SetMin(int min) {
  SetParams(position_, min, max_);
}
void TScrollBar::SetMax(int max) {
  SetParams(position_, min_, max);
}
void TScrollBar::SetPosition(int position) {
  SetParams(position, min_, max_);
}

void TScrollBar::SetParams(int position, int min, int max) {
  if (max < min || max < page_size_)
    throw EInvalidArgument("Scroll bar property out of range");
  const int clamped = std::clamp(position, min, max);
  const bool changed = clamped != position_;
  min_ = min;
  max_ = max;
  position_ = clamped;
  ShowState();
  if (changed && OnChange)
    OnChange(this);
}

void TScrollBar::SetPageSize(int page_size) {
  if (page_size < 0 || page_size > max_ - min_ + 1) {
    throw EInvalidArgument("Scroll bar property out of range");
  }
  page_size_ = page_size;
}

void TScrollBar::SetSmallChange(int small_change) {
  small_change_ = small_change;
  ShowState();
}

void TScrollBar::SetLargeChange(int large_change) {
  large_change_ = large_change;
  ShowState();
}

void TScrollBar::ShowState() {
  // The program's own settings reach the handler directly, not through Qt's signal.
  const QSignalBlocker quiet(bar_);
  bar_->setRange(min_, max_);
  const bool thumb = max_ > min_;
  if (!styled_ || thumb != shows_thumb_) {
    bar_->setStyleSheet(QString::fromLatin1(thumb ? kVisibleThumb : kNoThumb));
    styled_ = true;
    shows_thumb_ = thumb;
  }
  bar_->setValue(position_);
  bar_->setSingleStep(small_change_);
  bar_->setPageStep(large_change_);
}

void TScrollBar::UserMoveTo(int position) {
  // Through the widget, so that the move reaches OnChange as a user's move does.
  bar_->setValue(std::clamp(position, min_, max_));
}

void TScrollBar::UserMoved(int position) {
  if (position == position_)
    return;
  position_ = position;
  if (Application)
    Application->Dispatch(OnChange, this);
}

void TScrollBar::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Kind") {
    SetKind(static_cast<TScrollBarKind>(EnumValue(name, value, {"sbHorizontal", "sbVertical"})));
  } else if (name == "Min") {
    SetMin(IntValue(name, value));
  } else if (name == "Max") {
    SetMax(IntValue(name, value));
  } else if (name == "Position") {
    SetPosition(IntValue(name, value));
  } else if (name == "PageSize") {
    SetPageSize(IntValue(name, value));
  } else if (name == "SmallChange") {
    SetSmallChange(IntValue(name, value));
  } else if (name == "LargeChange") {
    SetLargeChange(IntValue(name, value));
  } else {
    TControl::SetProperty(name, value);
  }
}

void TScrollBar::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnChange") {
    OnChange = std::move(handler);
  } else {
    TControl::SetEvent(name, std::move(handler));
  }
}
