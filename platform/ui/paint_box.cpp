/*
 * Puts a retained image widget behind the layer's control interface: the canvas draws into the
 * SurfaceWidget's image, and every event of the widget passes first through HandleEvent.
 * HandleEvent turns tooltip requests into picture hints and Ctrl+wheel into OnZoom requests, and
 * hands other wheel and mouse events to ViewPanning, which on each use asks for a target built
 * from the named scroll bars or the view's own position. Events it doesn't take go on to the
 * widget.
 */
#include "platform/ui/paint_box.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/picture_tooltip.h"
#include "platform/ui/qt_conversion.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/short_cut.h"
#include "platform/ui/surface_widget.h"
#include "platform/ui/view_panning.h"

namespace {

// A null owner or one that isn't a form gives clBtnFace, since dynamic_cast of null yields null.
QColor BackgroundOf(TComponent* owner) {
  auto* form = dynamic_cast<TForm*>(owner);
  return ToQColor(form ? form->Color() : clBtnFace);
}

}  // namespace

TPaintBox::TPaintBox(TComponent* owner)
    : TPaintBox(owner, new SurfaceWidget(BackgroundOf(owner))) {}

// The canvas fetches the image from the widget each time and passes each changed rectangle to the
// widget's update.
TPaintBox::TPaintBox(TComponent* owner, SurfaceWidget* widget)
    : TControl(owner, widget, false),
      surface_widget_(widget),
      canvas_([widget] { return &widget->Surface(); },
              [widget](const QRect& changed) { widget->update(changed); }),
      panning_(std::make_unique<ViewPanning>(
          [this] {
            // Built anew on each call because the bars are found by name: with neither bar found,
            // the view's own position is the target if OwnScrolling is set, otherwise a default
            // Target.
            TScrollBar* across = HorzScrollBar();
            TScrollBar* down = VertScrollBar();
            if (!across && !down) {
              if (!own_scrolling_)
                return ViewPanning::Target{};
              return ViewPanning::Target{true, true, [this] { return scroll_; },
                                         [this](QPoint to) { UserScrollTo(to); }};
            }
            // A missing bar's axis reads as 0 and is never moved; a bar is moved only when the
            // requested value differs, and UserMoveTo raises its OnChange as a user's move does.
            return ViewPanning::Target{across != nullptr, down != nullptr,
                                       [across, down] {
                                         return QPoint(across ? across->Position() : 0,
                                                       down ? down->Position() : 0);
                                       },
                                       [across, down](QPoint to) {
                                         if (across && to.x() != across->Position())
                                           across->UserMoveTo(to.x());
                                         if (down && to.y() != down->Position())
                                           down->UserMoveTo(to.y());
                                       }};
          },
          [this] { return zoom_; })) {
  widget->SetEventHook([this](QEvent& event) { return HandleEvent(event); });
}

TPaintBox::~TPaintBox() {
  // The widget outlives this object by a moment: it must not call back.
  if (Widget())
    surface_widget_->SetEventHook(nullptr);
}

const QImage& TPaintBox::Surface() const {
  return surface_widget_->Surface();
}

void TPaintBox::SetShowHint(bool show_hint) {
  show_hint_ = show_hint;
  // The tooltip follows the pointer while it is shown.
  surface_widget_->setMouseTracking(show_hint);
}

std::string TPaintBox::PictureHintAt(int x, int y) const {
  const QImage& surface = Surface();
  if (!surface.rect().contains(x, y))
    return {};
  return PictureTooltip(canvas_.Shown(), QPoint(x, y), surface.pixel(x, y), hint_);
}

TScrollBar* TPaintBox::ScrollBarNamed(const std::string& name) const {
  auto* form = dynamic_cast<TForm*>(Owner());
  // An empty name, an owner that isn't a form, or a component of another class all give null.
  if (name.empty() || !form)
    return nullptr;
  return dynamic_cast<TScrollBar*>(form->FindComponent(name));
}

TScrollBar* TPaintBox::HorzScrollBar() const {
  return ScrollBarNamed(horz_scroll_bar_);
}
TScrollBar* TPaintBox::VertScrollBar() const {
  return ScrollBarNamed(vert_scroll_bar_);
}

void TPaintBox::ShowTooltip(const QPoint& at, const QPoint& global_at) {
  // Empty text hides any tooltip, so moving off a picture or clearing ShowHint removes it.
  const std::string text = show_hint_ ? PictureHintAt(at.x(), at.y()) : std::string();
  if (text.empty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(global_at, QString::fromStdString(text), surface_widget_);
  }
}

void TPaintBox::SetScrollPosition(TPoint position) {
  // Each axis is clamped to 0..ScrollMax: with a maximum of (100, 0), (150, -5) becomes (100, 0).
  scroll_ = QPoint(std::clamp(position.X, 0, scroll_max_.x()),
                   std::clamp(position.Y, 0, scroll_max_.y()));
}

void TPaintBox::SetScrollMax(TPoint max) {
  // Negative maxima count as 0, and the position is clamped again so it never lies past a lowered
  // maximum.
  scroll_max_ = QPoint(std::max(max.X, 0), std::max(max.Y, 0));
  SetScrollPosition(ScrollPosition());
}

void TPaintBox::UserScrollTo(QPoint position) {
  const QPoint before = scroll_;
  SetScrollPosition(TPoint{position.x(), position.y()});
  // OnScroll is dispatched only when clamping left a real move and an Application exists.
  if (scroll_ != before && Application)
    Application->Dispatch(OnScroll, this);
}

void TPaintBox::RequestZoom(TZoomAction action, TPoint anchor) {
  zoom_action_ = action;
  zoom_anchor_ = anchor;
  if (Application)
    Application->Dispatch(OnZoom, this);
}

void TPaintBox::WheelZoom(const QWheelEvent& wheel) {
  constexpr int kAnglePerNotch = 120;
  // A fine wheel zooms once its turns add up to a notch.
  zoom_wheel_rest_ += wheel.angleDelta().y() != 0 ? wheel.angleDelta().y() : wheel.angleDelta().x();
  const QPoint at = wheel.position().toPoint();
  // Whole notches are taken off one at a time: a rest of 30 plus a delta of 240 gives 270, so two
  // zaIn requests and a rest of 30; a turn the other way first cancels the rest.
  while (zoom_wheel_rest_ >= kAnglePerNotch || zoom_wheel_rest_ <= -kAnglePerNotch) {
    const bool in = zoom_wheel_rest_ > 0;
    zoom_wheel_rest_ += in ? -kAnglePerNotch : kAnglePerNotch;
    RequestZoom(in ? zaIn : zaOut, TPoint{at.x(), at.y()});
  }
}

void TPaintBox::BindZoomKeys() {
  QWidget* widget = surface_widget_;
  // The centre is computed at the key press, so it follows later size changes of the view.
  const auto centre = [this] { return TPoint{Width() / 2, Height() / 2}; };
  for (const char* keys : {"Ctrl++", "Ctrl+="})
    BindShortCut(widget, keys, [this, centre] { RequestZoom(zaIn, centre()); });
  BindShortCut(widget, "Ctrl+-", [this, centre] { RequestZoom(zaOut, centre()); });
  BindShortCut(widget, "Ctrl+0", [this, centre] { RequestZoom(zaFit, centre()); });
  BindShortCut(widget, "Ctrl+1", [this, centre] { RequestZoom(zaActualSize, centre()); });
}

bool TPaintBox::HandleEvent(QEvent& event) {
  switch (event.type()) {
    case QEvent::ToolTip: {
      const auto& help = static_cast<QHelpEvent&>(event);
      ShowTooltip(help.pos(), help.globalPos());
      return true;
    }
    case QEvent::Wheel: {
      auto& wheel = static_cast<QWheelEvent&>(event);
      if (wheel.modifiers() & Qt::ControlModifier) {
        QToolTip::hideText();
        WheelZoom(wheel);
        return true;
      }
      // A wheel that panning doesn't take goes on to the widget; after a pan, a visible tooltip is
      // rebuilt for the pixel now under the pointer.
      if (!panning_->Wheel(wheel))
        return false;
      if (QToolTip::isVisible())
        ShowTooltip(wheel.position().toPoint(), wheel.globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonPress:
      // Only a press that starts a pan hides the tooltip and shows the closed hand until the
      // release.
      if (!panning_->Press(static_cast<QMouseEvent&>(event)))
        return false;
      QToolTip::hideText();
      surface_widget_->setCursor(Qt::ClosedHandCursor);
      return true;
    case QEvent::MouseMove: {
      auto& move = static_cast<QMouseEvent&>(event);
      // A move during a pan is consumed; otherwise an open tooltip follows the pointer and the
      // move still reaches the widget.
      if (panning_->Move(move))
        return true;
      if (QToolTip::isVisible())
        ShowTooltip(move.position().toPoint(), move.globalPosition().toPoint());
      return false;
    }
    case QEvent::MouseButtonRelease:
      if (!panning_->Release(static_cast<QMouseEvent&>(event)))
        return false;
      surface_widget_->unsetCursor();
      return true;
    default:
      return false;
  }
}

// Names not listed here go to TControl; ZoomKeys binds the keys when true and does nothing when
// false.
void TPaintBox::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "ShowHint") {
    SetShowHint(BoolValue(name, value));
  } else if (name == "Hint") {
    SetHint(TextValue(name, value));
  } else if (name == "HorzScrollBar") {
    horz_scroll_bar_ = TextValue(name, value);
  } else if (name == "VertScrollBar") {
    vert_scroll_bar_ = TextValue(name, value);
  } else if (name == "OwnScrolling") {
    own_scrolling_ = BoolValue(name, value);
  } else if (name == "ZoomKeys") {
    if (BoolValue(name, value))
      BindZoomKeys();
  } else {
    TControl::SetProperty(name, value);
  }
}

void TPaintBox::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnZoom") {
    OnZoom = std::move(handler);
  } else if (name == "OnScroll") {
    OnScroll = std::move(handler);
  } else {
    TControl::SetEvent(name, std::move(handler));
  }
}
