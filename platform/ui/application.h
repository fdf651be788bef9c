#pragma once
// The application object: the Qt application, the forms, the message loop, and the default
// handler that shows an error escaping an event handler in a message box.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/component.h"
#include "platform/ui/notify_event.h"

class QApplication;
class TForm;

class TApplication : public TComponent {
 public:
  // Starts the Qt application; `argc` and `argv` must outlive the object. There is one
  // application object at a time, reached through `Application`.
  TApplication(int& argc, char** argv);
  // Frees the forms, each raising its OnDestroy first.
  ~TApplication() override;

  void Initialize();

  // Creates a form owned by the application; the first one becomes the main form.
  template <class FormClass>
  void CreateForm(FormClass*& reference) {
    reference = new FormClass(this);
    if (!main_form_)
      main_form_ = reference;
  }

  // Shows the main form and runs the message loop until it is closed.
  void Run();

  // The caption of the error message box: the program's file name.
  const std::string& Title() const { return title_; }

  // Runs `handler` for `sender` and shows whatever it throws through HandleException, so
  // that no exception reaches Qt's event loop. Every event the layer raises goes through
  // here.
  void Dispatch(const TNotifyEvent& handler, TObject* sender);

  // The default error handler: a message box with the error's message, full stop added
  // when its last character sorts after the full stop, under the Title, error icon, OK.
  void HandleException(std::exception_ptr error);

  // Shows the error message box; tests replace it with a recorder.
  using TErrorBox = std::function<void(const std::string& text, const std::string& caption)>;
  void SetErrorBox(TErrorBox box) { error_box_ = std::move(box); }

 private:
  std::unique_ptr<QApplication> qt_application_;
  TForm* main_form_ = nullptr;
  std::string title_;
  TErrorBox error_box_;
};

extern TApplication* Application;
