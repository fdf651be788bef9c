#include "platform/ui/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <cstdlib>

#include "platform/runtime/file_name_parts.h"
#include "platform/runtime/message_with_full_stop.h"
#include "platform/ui/form.h"

TApplication* Application = nullptr;

namespace {

std::string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
  // Forms are laid out in device pixels and are not scaled to the screen's resolution.
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  qt_application_ = std::make_unique<QApplication>(argc, argv);
  // One look on every desktop, so that the layout in pixels holds everywhere.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  title_ = argc > 0 && argv[0] ? ExtractFileName(argv[0]) : std::string();
  Application = this;
}

TApplication::~TApplication() {
  // Forms first, each with its OnDestroy, while the Qt application still exists.
  while (ComponentCount() > 0) {
    TComponent* last = Components(ComponentCount() - 1);
    if (auto* form = dynamic_cast<TForm*>(last)) {
      form->Free();
    } else {
      delete last;
    }
  }
  main_form_ = nullptr;
  if (Application == this)
    Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Run() {
  if (!main_form_)
    return;
  main_form_->Show();
  QApplication::exec();
}

void TApplication::Dispatch(const TNotifyEvent& handler, TObject* sender) {
  if (!handler)
    return;
  try {
    handler(sender);
  } catch (...) {
    HandleException(std::current_exception());
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  const std::string text = MessageWithFullStop(MessageOf(error));
  if (error_box_) {
    error_box_(text, title_);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}
