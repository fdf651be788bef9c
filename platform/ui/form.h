#pragma once
// A window: a top-level Qt widget whose client area holds the controls built from its form
// description, a canvas that draws during its paint, the events OnPaint and OnDestroy, and
// files dropped on it (OnDropFiles).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "platform/runtime/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/described_component.h"
#include "platform/ui/form_description.h"
#include "platform/ui/graphics.h"

#include <QPoint>

class QMimeData;
class QWidget;
class FocusMark;
class FormWidget;
class FormWindow;

class TForm : public TComponent, public DescribedComponent {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Raises OnDestroy, then frees the form and its components. Forms are freed this way,
  // so that OnDestroy runs while the whole form still exists.
  void Free();

  void Show();
  void Close();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int ClientWidth() const;
  int ClientHeight() const;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  // The window's own canvas, in client coordinates. It draws while the window paints
  // (inside OnPaint); the window keeps no copy of what it drew.
  TCanvas& Canvas() { return canvas_; }

  TNotifyEvent OnPaint;
  TNotifyEvent OnDestroy;
  // After the client area changed its size and the anchored controls followed it.
  TNotifyEvent OnResize;

  // Dropped files. With AcceptFiles set (patterns such as "*.bmp;*.jpg"), a drag whose first
  // item is a local file matching a pattern is accepted and any other drag is refused. Once
  // the drop is over, OnDropFiles runs; during it DroppedFiles gives the dropped local files
  // in their order, the matching one first.
  TNotifyEvent OnDropFiles;
  // The clipboard's keys (Ctrl+C and Ctrl+V), wherever the focus is in the window.
  TNotifyEvent OnCopy;
  TNotifyEvent OnPaste;
  // Besides, the description's event "OnKey KEYS" (such as "OnKey Ctrl+L") runs its handler
  // on those keys, wherever the focus is in the window.
  const std::vector<std::string>& DroppedFiles() const { return dropped_files_; }

  // Runs `handler` with the window as sender through the application's Dispatch as soon as
  // the message loop handles events again (before Run: once the window is shown). Dropped
  // when the window is freed first.
  void Post(TNotifyEvent handler);

  // The owned component named `name`, or null.
  TComponent* FindComponent(const std::string& name) const;

  void SetProperty(const std::string& name, const TPropertyValue& value) override;
  void SetEvent(const std::string& name, TNotifyEvent handler) override;

  // The client area: the controls' parent, where OnPaint draws; it fills the window.
  QWidget* Widget() const;
  // The top-level window holding the client area.
  QWidget* Window() const;
  // The control the keyboard's focus cue is shown around, or null.
  QWidget* MarkedControl() const;

  // For the window's widget: runs OnPaint with the canvas drawing through `painter`.
  void PaintWith(class QPainter& painter);
  // For the window's widget: whether a drag of `data` may drop here, and the drop itself.
  bool AcceptsDrag(const QMimeData& data) const;
  // For the window's widget: its new size reached the anchored controls and OnResize.
  void ClientResized();
  void DropFiles(const QMimeData& data);

 protected:
  // Builds the window from `description`: its settings, then each component in order,
  // binding published fields and methods by name.
  void LoadFromDescription(const TFormDescription& description);

  // `field` receives the component of that name when the description creates it.
  template <class ComponentClass>
  void PublishField(const std::string& name, ComponentClass*& field) {
    fields_[name] = [&field, name](TComponent* component) {
      field = dynamic_cast<ComponentClass*>(component);
      if (!field)
        throw EInvalidArgument("Field " + name + " has the wrong class");
    };
  }

  // Makes `method` available to the description's events under `name`.
  template <class FormClass>
  void PublishMethod(const std::string& name, void (FormClass::*method)(TObject*)) {
    methods_[name] = [this, method](TObject* sender) {
      (static_cast<FormClass*>(this)->*method)(sender);
    };
  }

 private:
  void ApplySettingTo(DescribedComponent& target, const TPropertySetting& setting);
  void ApplyWindowFrame();
  void ApplyTabOrder();

  std::unique_ptr<FormWindow> window_;
  FormWidget* widget_;  // owned by window_
  FocusMark* focus_mark_ = nullptr;
  TCanvas canvas_;
  std::string caption_;
  std::string accept_files_;
  std::vector<std::string> dropped_files_;
  TColor color_ = clBtnFace;
  TFont font_;
  QPoint designed_position_;
  int client_width_ = 0;
  int client_height_ = 0;
  int min_client_width_ = 0;  // how far a sizeable window may shrink
  int min_client_height_ = 0;
  bool loaded_ = false;
  bool fixed_size_ = false;
  bool maximize_button_ = true;
  bool minimize_button_ = true;
  bool system_menu_ = true;
  bool freed_ = false;
  std::map<std::string, std::function<void(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> methods_;
};
