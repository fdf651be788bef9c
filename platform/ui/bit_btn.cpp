#include "platform/ui/bit_btn.h"

#include <QPushButton>

#include "platform/ui/application.h"
#include "platform/ui/short_cut.h"

TBitBtn::TBitBtn(TComponent* owner) : TControl(owner, new QPushButton, true) {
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
