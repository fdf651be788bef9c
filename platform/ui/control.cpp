#include "platform/ui/control.h"

#include <QWidget>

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
    if (BoolValue(name, value) && form)
      SetFont(form->Font());
  } else if (name == "TabOrder") {
    SetTabOrder(IntValue(name, value));
  } else if (name == "TabStop") {
    SetTabStop(BoolValue(name, value));
  } else if (name == "Hint") {
    SetHint(TextValue(name, value));
  } else {
    DescribedComponent::SetProperty(name, value);
  }
}
