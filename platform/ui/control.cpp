/*
 * Wraps a Qt widget as a control owned by a component: the widget goes onto the owning form's
 * widget, is shown at once and is deleted with the control. Bounds, font, tab stop and hint pass
 * straight to the widget, and the caption and font are also kept. A form description sets
 * properties by name through SetProperty, and FollowAnchors resizes from the bounds
 * KeepDesignedBounds last recorded.
 */
#include "platform/ui/control.h"

#include <QWidget>
#include <algorithm>
#include <sstream>

#include "platform/ui/form.h"
#include "platform/ui/qt_conversion.h"

TControl::TControl(TComponent* owner, QWidget* widget, bool tab_stop)
    : TComponent(owner), widget_(widget) {
  if (auto* form = dynamic_cast<TForm*>(owner))
    widget->setParent(form->Widget());
  SetTabStop(tab_stop);
  widget->show();
}

TControl::~TControl() {
  delete widget_.data();
}

int TControl::Left() const {
  return widget_->x();
}
int TControl::Top() const {
  return widget_->y();
}
int TControl::Width() const {
  return widget_->width();
}
int TControl::Height() const {
  return widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

void TControl::SetCaption(const std::string& caption) {
  caption_ = caption;
  // Every control stores the caption, but only subclasses that override ShowCaption display it;
  // the base version ignores it.
  ShowCaption(caption);
}

void TControl::ShowCaption(const std::string&) {}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  widget_->setFont(ToQFont(font));
  QPalette palette = widget_->palette();
  SetTextColor(palette, font.Color);
  widget_->setPalette(palette);
}

void TControl::SetTabStop(bool tab_stop) {
  tab_stop_ = tab_stop;
  widget_->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::NoFocus);
}

void TControl::KeepDesignedBounds() {
  designed_ = widget_ ? widget_->geometry() : QRect();
}

namespace {

// One direction of an anchored control: its start and size for a parent grown by `grown`.
void Follow(bool near_edge, bool far_edge, int grown, int& start, int& size) {
  // Anchored at both edges, the control stretches by the growth and never goes below zero size;
  // anchored only at the far edge, it moves by it; otherwise it stays. For example, start 10, size
  // 100 and grown 40 give size 140 with both edges, or start 50 with the far edge alone.
  if (near_edge && far_edge) {
    size = std::max(size + grown, 0);
  } else if (far_edge) {
    start += grown;
  }
}

}  // namespace

void TControl::FollowAnchors(int grown_width, int grown_height) {
  // The default anchoring, left and top, leaves the control where it is, so nothing is recomputed.
  if (!widget_ || anchors_ == (akLeft | akTop))
    return;
  // Starts from the recorded design bounds, not the current ones, so repeated resizes do not add
  // up.
  int left = designed_.left(), width = designed_.width();
  int top = designed_.top(), height = designed_.height();
  Follow(anchors_ & akLeft, anchors_ & akRight, grown_width, left, width);
  Follow(anchors_ & akTop, anchors_ & akBottom, grown_height, top, height);
  SetBounds(left, top, width, height);
}

void TControl::SetHint(const std::string& hint) {
  if (widget_)
    widget_->setToolTip(QString::fromStdString(hint));
}

std::string TControl::Hint() const {
  return widget_ ? widget_->toolTip().toStdString() : std::string();
}

void TControl::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Left") {
    SetBounds(IntValue(name, value), Top(), Width(), Height());
  } else if (name == "Top") {
    SetBounds(Left(), IntValue(name, value), Width(), Height());
  } else if (name == "Width") {
    SetBounds(Left(), Top(), IntValue(name, value), Height());
  } else if (name == "Height") {
    SetBounds(Left(), Top(), Width(), IntValue(name, value));
  } else if (name == "Caption") {
    SetCaption(TextValue(name, value));
  } else if (name == "Font") {
    SetFont(FontValue(name, value));
  } else if (name == "ParentFont") {
    auto* form = dynamic_cast<TForm*>(Owner());
    // ParentFont copies the owning form's font once, when it is set; false, or an owner that is
    // not a form, changes nothing.
    if (BoolValue(name, value) && form)
      SetFont(form->Font());
  } else if (name == "TabOrder") {
    SetTabOrder(IntValue(name, value));
  } else if (name == "TabStop") {
    SetTabStop(BoolValue(name, value));
  } else if (name == "Hint") {
    SetHint(TextValue(name, value));
  } else if (name == "Anchors") {
    // The new list replaces the old anchors: each name sets the bit at its index in the list, so
    // "akLeft,akRight" sets bits 0 and 2.
    anchors_ = 0;
    std::istringstream anchors(TextValue(name, value));
    for (std::string anchor; std::getline(anchors, anchor, ',');)
      anchors_ |= 1u << EnumValue(name, anchor, {"akLeft", "akTop", "akRight", "akBottom"});
  } else {
    DescribedComponent::SetProperty(name, value);
  }
}
