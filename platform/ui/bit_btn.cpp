#include "platform/ui/bit_btn.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/ui/application.h"
#include "platform/ui/short_cut.h"

namespace {

// Return and Enter click the focused button, as Space does. (Qt's push buttons take them
// only as "auto default" buttons, which would change how the button is drawn.)
class ButtonWidget : public QPushButton {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      event->accept();
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TControl(owner, new ButtonWidget, true) {
  button_ = static_cast<QPushButton*>(Widget());
  button_->setAutoDefault(false);
  QObject::connect(button_, &QPushButton::clicked, [this] { Click(); });
}

void TBitBtn::Click() {
  if (Application)
    Application->Dispatch(OnClick, this);
}

void TBitBtn::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "ShortCut") {
    BindShortCut(button_, TextValue(name, value), [this] { Click(); });
  } else {
    TControl::SetProperty(name, value);
  }
}

void TBitBtn::SetEvent(const std::string& name, TNotifyEvent handler) {
  if (name == "OnClick") {
    OnClick = std::move(handler);
  } else {
    TControl::SetEvent(name, std::move(handler));
  }
}

void TBitBtn::ShowCaption(const std::string& caption) {
  button_->setText(QString::fromStdString(caption));
}
