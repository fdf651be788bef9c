#include "platform/ui/paint_box.h"

#include "platform/ui/form.h"
#include "platform/ui/qt_conversion.h"
#include "platform/ui/surface_widget.h"

namespace {

QColor BackgroundOf(TComponent* owner) {
  auto* form = dynamic_cast<TForm*>(owner);
  return ToQColor(form ? form->Color() : clBtnFace);
}

}  // namespace

TPaintBox::TPaintBox(TComponent* owner)
    : TPaintBox(owner, new SurfaceWidget(BackgroundOf(owner))) {}

TPaintBox::TPaintBox(TComponent* owner, SurfaceWidget* widget)
    : TControl(owner, widget, false),
      surface_widget_(widget),
      canvas_([widget] { return &widget->Surface(); },
              [widget](const QRect& changed) { widget->update(changed); }) {}

const QImage& TPaintBox::Surface() const {
  return surface_widget_->Surface();
}
