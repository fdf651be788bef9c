/*
 * Shows a plain-text caption in a QLabel; alignment and border are kept in fields and pushed to
 * the label whenever they are set, and the designer's settings arrive by name through SetProperty.
 */
#include "platform/ui/static_text.h"

#include <QLabel>

#include "platform/core/exception.h"

TStaticText::TStaticText(TComponent* owner) : TControl(owner, new QLabel, false) {
  label_ = static_cast<QLabel*>(Widget());
  // Plain text, so a caption is shown as written and never read as markup.
  label_->setTextFormat(Qt::PlainText);
  // Pushing the default through SetAlignment makes the label top-aligned from the start.
  SetAlignment(taLeftJustify);
}

void TStaticText::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  const Qt::Alignment horizontal = alignment == taRightJustify ? Qt::AlignRight
                                   : alignment == taCenter     ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
  // Vertically the text always sits at the top, whatever the alignment.
  label_->setAlignment(horizontal | Qt::AlignTop);
}

void TStaticText::SetBorderStyle(TStaticBorderStyle border_style) {
  border_style_ = border_style;
  switch (border_style) {
    case sbsNone:
      label_->setFrameStyle(QFrame::NoFrame);
      break;
    case sbsSingle:
      label_->setFrameStyle(QFrame::Box | QFrame::Plain);
      break;
    case sbsSunken:
      label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
  }
  // Each border style, including none, uses a line width of 1.
  label_->setLineWidth(1);
}

std::string TStaticText::ShownText() const {
  return label_->text().toStdString();
}

void TStaticText::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Alignment") {
    // The names are listed in TAlignment's order, and the result is cast straight to the enum, so
    // both lists must stay in step.
    SetAlignment(static_cast<TAlignment>(
        EnumValue(name, value, {"taLeftJustify", "taRightJustify", "taCenter"})));
  } else if (name == "BorderStyle") {
    SetBorderStyle(static_cast<TStaticBorderStyle>(
        EnumValue(name, value, {"sbsNone", "sbsSingle", "sbsSunken"})));
  } else if (name == "AutoSize") {
    // False is accepted and changes nothing; True throws, because the box keeps its size.
    if (BoolValue(name, value))
      throw EInvalidArgument("AutoSize is not supported");
  } else {
    TControl::SetProperty(name, value);
  }
}

void TStaticText::ShowCaption(const std::string& caption) {
  label_->setText(QString::fromStdString(caption));
}
