/*
 * Builds a window from a form description and runs its events. TForm owns the top-level
 * FormWindow, whose client area, FormWidget, hands paint, resize and drag events back to the form.
 * LoadFromDescription applies the form's settings and creates each component with its field and
 * settings. It then records the controls' designed bounds and applies the frame and tab order.
 * Only after that do resizes move the anchored controls. Handlers run through Application's
 * Dispatch when it exists, and some directly otherwise. Dropped files and posted handlers run
 * later, from the event loop.
 */
#include "platform/ui/form.h"

#include <QDropEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/component_classes.h"
#include "platform/ui/control.h"
#include "platform/ui/file_drop.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/form_window.h"
#include "platform/ui/qt_conversion.h"
#include "platform/ui/short_cut.h"

// The window's widget: fills itself with the window's colour and lets OnPaint draw on top.
class FormWidget : public QWidget {
 public:
  // paintEvent fills every pixel with the form's colour, so Qt need not clear the background
  // first.
  explicit FormWidget(TForm& form) : form_(form) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(form_.Color()));
    // The colour goes down first, so OnPaint draws over a clean client area on every paint.
    form_.PaintWith(painter);
  }
  void resizeEvent(QResizeEvent*) override { form_.ClientResized(); }
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptOrRefuse(*event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptOrRefuse(*event); }
  void dropEvent(QDropEvent* event) override {
    if (!AcceptOrRefuse(*event))
      return;
    form_.DropFiles(*event->mimeData());
  }

 private:
  // A refused drag shows the "no drop" cursor.
  bool AcceptOrRefuse(QDropEvent& event) {
    // A drag without MIME data is refused.
    const bool accepted = event.mimeData() && form_.AcceptsDrag(*event.mimeData());
    if (accepted) {
      event.acceptProposedAction();
    } else {
      event.ignore();
    }
    return accepted;
  }

  TForm& form_;
};

TForm::TForm(TComponent* owner)
    : TComponent(owner), window_(std::make_unique<FormWindow>()), widget_(new FormWidget(*this)) {
  // The client area starts without a designed size. ApplyWindowFrame later gives it ClientWidth
  // and ClientHeight.
  window_->SetClientArea(widget_, QSize(0, 0), QSize(0, 0), false);
  // Each key holds a pointer to member, read when the key is pressed, so a handler set after
  // construction is the one that runs. The keys act only while Application exists.
  for (auto [keys, event] :
       {std::pair{"Ctrl+C", &TForm::OnCopy}, std::pair{"Ctrl+V", &TForm::OnPaste}}) {
    BindShortCut(widget_, keys, [this, event] {
      if (Application)
        Application->Dispatch(this->*event, this);
    });
  }
  SetColor(clBtnFace);
  // Puts the default font on the client area, so controls that take their parent's font start from
  // it.
  SetFont(font_);
}

TForm::~TForm() {
  // The components' widgets are children of the window's widget: free them first.
  while (ComponentCount() > 0)
    delete Components(ComponentCount() - 1);
}

void TForm::Free() {
  // OnDestroy runs once, before the destructor, while every component still exists.
  if (!freed_) {
    freed_ = true;
    if (Application) {
      Application->Dispatch(OnDestroy, this);
    } else if (OnDestroy) {
      OnDestroy(this);
    }
  }
  delete this;
}

void TForm::Show() {
  // Fit applies only while the window is hidden, so showing a visible window keeps its size and
  // place.
  if (!window_->isVisible())
    window_->Fit();
  window_->show();
}

void TForm::Close() {
  window_->close();
}

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  window_->setWindowTitle(QString::fromStdString(caption));
}

int TForm::ClientWidth() const {
  return widget_->width();
}
int TForm::ClientHeight() const {
  return widget_->height();
}

void TForm::SetColor(TColor color) {
  color_ = color;
  QPalette palette = widget_->palette();
  // Window and Button roles in every colour group take the form's colour, on the window as well as
  // the client area.
  palette.setColor(QPalette::All, QPalette::Window, ToQColor(color));
  palette.setColor(QPalette::All, QPalette::Button, ToQColor(color));
  widget_->setPalette(palette);
  window_->setPalette(palette);
  widget_->update();
}

void TForm::SetFont(const TFont& font) {
  font_ = font;
  widget_->setFont(ToQFont(font));
}

TComponent* TForm::FindComponent(const std::string& name) const {
  for (int i = 0; i < ComponentCount(); ++i) {
    if (Components(i)->Name() == name)
      return Components(i);
  }
  return nullptr;
}

QWidget* TForm::Widget() const {
  return widget_;
}

QWidget* TForm::Window() const {
  return window_.get();
}

QWidget* TForm::MarkedControl() const {
  return focus_mark_ ? focus_mark_->MarkedControl() : nullptr;
}

void TForm::PaintWith(QPainter& painter) {
  // The canvas has a painter only for the length of OnPaint, so drawing outside it has nothing to
  // draw through.
  canvas_.SetActivePainter(&painter);
  if (Application) {
    Application->Dispatch(OnPaint, this);
  } else if (OnPaint) {
    OnPaint(this);
  }
  canvas_.SetActivePainter(nullptr);
}

bool TForm::AcceptsDrag(const QMimeData& data) const {
  return !accept_files_.empty() && FirstDraggedFileMatches(data, accept_files_);
}

void TForm::ClientResized() {
  // Resizes while the window is still being built are ignored, because no designed bounds exist
  // yet.
  if (!loaded_)
    return;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(Components(i)))
      control->FollowAnchors(ClientWidth() - client_width_, ClientHeight() - client_height_);
  }
  if (Application) {
    Application->Dispatch(OnResize, this);
  } else if (OnResize) {
    OnResize(this);
  }
}

void TForm::DropFiles(const QMimeData& data) {
  // The handler runs after the drop has ended, so that the program it came from is not kept
  // waiting by a message box.
  Post([this, files = DraggedLocalFiles(data)](TObject* sender) {
    // Cleared on every way out, a throwing handler included, so DroppedFiles is empty outside
    // OnDropFiles.
    struct ClearAfterwards {
      std::vector<std::string>& files;
      ~ClearAfterwards() { files.clear(); }
    } clear_afterwards{dropped_files_};
    dropped_files_ = files;
    if (OnDropFiles)
      OnDropFiles(sender);
  });
}

void TForm::Post(TNotifyEvent handler) {
  // A delay of 0 runs the handler on the loop's next pass. With widget_ as context, the call is
  // dropped if the widget goes first.
  QTimer::singleShot(0, widget_, [this, handler = std::move(handler)] {
    if (Application) {
      Application->Dispatch(handler, this);
    } else if (handler) {
      handler(this);
    }
  });
}

void TForm::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Caption") {
    SetCaption(TextValue(name, value));
  } else if (name == "Left") {
    designed_position_.setX(IntValue(name, value));
    // Left and Top each move the window at once, with the other coordinate as last set.
    window_->SetDesignedPosition(designed_position_);
    window_->move(designed_position_);
  } else if (name == "Top") {
    designed_position_.setY(IntValue(name, value));
    window_->SetDesignedPosition(designed_position_);
    window_->move(designed_position_);
  } else if (name == "ClientWidth") {
    client_width_ = IntValue(name, value);
  } else if (name == "ClientHeight") {
    client_height_ = IntValue(name, value);
  } else if (name == "MinClientWidth") {
    min_client_width_ = IntValue(name, value);
  } else if (name == "MinClientHeight") {
    min_client_height_ = IntValue(name, value);
  } else if (name == "BorderStyle") {
    const int style = EnumValue(name, value, {"bsNone", "bsSingle", "bsSizeable", "bsDialog"});
    // Only bsSizeable, index 2, leaves the size free. bsNone, bsSingle and bsDialog fix it.
    fixed_size_ = style != 2;
  } else if (name == "BorderIcons") {
    // The text replaces the icons, so an empty text leaves all three off. Names are split at
    // commas with no trimming, so "biSystemMenu, biMinimize" is rejected.
    system_menu_ = minimize_button_ = maximize_button_ = false;
    std::istringstream icons(TextValue(name, value));
    for (std::string icon; std::getline(icons, icon, ',');) {
      const int index = EnumValue(name, icon, {"biSystemMenu", "biMinimize", "biMaximize"});
      (index == 0 ? system_menu_ : index == 1 ? minimize_button_ : maximize_button_) = true;
    }
  } else if (name == "Color") {
    SetColor(ColorValue(name, value));
  } else if (name == "Font") {
    SetFont(FontValue(name, value));
  } else if (name == "Scaled") {
    BoolValue(name, value);  // the layer never scales a form: it is laid out in pixels
  } else if (name == "AcceptFiles") {
    accept_files_ = TextValue(name, value);
    widget_->setAcceptDrops(!accept_files_.empty());
  } else if (name == "Position") {
    // Only "poDesigned" is accepted and nothing follows from it: the position comes from Left and
    // Top.
    EnumValue(name, value, {"poDesigned"});
  } else if (name == "CloseShortCut") {
    // Each CloseShortCut setting binds another key without removing earlier ones.
    BindShortCut(widget_, TextValue(name, value), [this] { Close(); });
  } else {
    DescribedComponent::SetProperty(name, value);
  }
}

void TForm::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnPaint") {
    OnPaint = std::move(handler);
  } else if (name == "OnDestroy") {
    OnDestroy = std::move(handler);
  } else if (name == "OnResize") {
    OnResize = std::move(handler);
  } else if (name == "OnDropFiles") {
    OnDropFiles = std::move(handler);
  } else if (name.rfind("OnKey ", 0) == 0) {
    // "OnKey Ctrl+L": a short-cut of the window's own.
    BindShortCut(widget_, name.substr(6), [this, handler = std::move(handler)] {
      if (Application)
        Application->Dispatch(handler, this);
    });
  } else if (name == "OnCopy") {
    OnCopy = std::move(handler);
  } else if (name == "OnPaste") {
    OnPaste = std::move(handler);
  } else {
    DescribedComponent::SetEvent(name, std::move(handler));
  }
}

void TForm::ApplySettingTo(DescribedComponent& target, const TPropertySetting& setting) {
  // A handler name becomes an event bound to a published method. Any other value goes through as a
  // property.
  if (const auto* handler = std::get_if<THandlerName>(&setting.Value)) {
    const auto method = methods_.find(handler->Name);
    if (method == methods_.end()) {
      throw EInvalidArgument("Method " + handler->Name + " does not exist");
    }
    target.SetEvent(setting.Name, method->second);
  } else {
    target.SetProperty(setting.Name, setting.Value);
  }
}

void TForm::LoadFromDescription(const TFormDescription& description) {
  SetName(description.Name);
  for (const TPropertySetting& setting : description.Properties)
    ApplySettingTo(*this, setting);
  for (const TComponentRecord& record : description.Components) {
    // Components are created in description order, with the form as owner.
    TComponent* component = CreateComponentOfClass(record.ClassName, this);
    component->SetName(record.Name);
    // The published field is bound before the settings, so it holds the component even if a later
    // setting throws.
    if (const auto field = fields_.find(record.Name); field != fields_.end()) {
      field->second(component);
    }
    auto* described = dynamic_cast<DescribedComponent*>(component);
    // A component that is not a DescribedComponent may appear only without settings.
    if (!described && !record.Properties.empty()) {
      throw EInvalidArgument("Component " + record.Name + " takes no settings");
    }
    for (const TPropertySetting& setting : record.Properties) {
      ApplySettingTo(*described, setting);
    }
  }
  for (int i = 0; i < ComponentCount(); ++i) {
    // Designed bounds are taken after every setting, so anchoring starts from the final Left, Top,
    // Width and Height.
    if (auto* control = dynamic_cast<TControl*>(Components(i)))
      control->KeepDesignedBounds();
  }
  // loaded_ is set before the frame is applied, so a resize that the new client size causes
  // already moves anchored controls.
  loaded_ = true;
  ApplyWindowFrame();
  ApplyTabOrder();
}

void TForm::ApplyWindowFrame() {
  // CustomizeWindowHint shows only the buttons added below.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (system_menu_)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (system_menu_ && minimize_button_)
    flags |= Qt::WindowMinimizeButtonHint;
  // Minimize needs the system menu. Maximize also needs a sizeable window.
  if (system_menu_ && maximize_button_ && !fixed_size_)
    flags |= Qt::WindowMaximizeButtonHint;
  window_->setWindowFlags(flags);
  // Without both sizes, the client area keeps the size the constructor gave it.
  if (client_width_ > 0 && client_height_ > 0)
    window_->SetClientArea(widget_, QSize(client_width_, client_height_),
                           fixed_size_ ? QSize(client_width_, client_height_)
                                       : QSize(min_client_width_, min_client_height_),
                           fixed_size_);
}

void TForm::ApplyTabOrder() {
  std::vector<TControl*> stops;
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    // Controls with TabStop off or a negative TabOrder (-1 by default) stay out of the chain and
    // are not watched by the focus mark.
    if (control && control->TabStop() && control->TabOrder() >= 0)
      stops.push_back(control);
  }
  // stable_sort keeps creation order among equal TabOrder values.
  std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
    return a->TabOrder() < b->TabOrder();
  });
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Chaining neighbours, a before b and b before c, gives the order a, b, c.
    QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
  }
  // Created once, so loading twice reuses the same mark.
  if (!focus_mark_)
    focus_mark_ = new FocusMark(widget_);
  for (TControl* stop : stops)
    focus_mark_->Watch(stop->Widget());
}
