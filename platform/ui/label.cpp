/*
 * Wraps a QLabel as a control whose caption is shown as plain text, anchored top-left.
 */
#include "platform/ui/label.h"

#include <QLabel>
#include <algorithm>

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel, false) {
  label_ = static_cast<QLabel*>(Widget());
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::ShownText() const {
  return label_->text().toStdString();
}

void TLabel::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "AutoSize") {
    SetAutoSize(BoolValue(name, value));
  } else {
    TControl::SetProperty(name, value);
  }
}

void TLabel::ShowCaption(const std::string& caption) {
  label_->setText(QString::fromStdString(caption));
  if (auto_size_) {
    const QSize fits = label_->sizeHint();
    // Each side keeps the larger of the hint and the current size: a label 40 wide with a hint of
    // 25 stays 40, so a shorter text never shrinks it.
    label_->resize(std::max(fits.width(), label_->width()),
                   std::max(fits.height(), label_->height()));
  }
}
