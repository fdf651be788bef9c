#include "platform/ui/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/runtime/file_name_parts.h"

namespace {

TOpenDialog::TAnswer& InjectedAnswer() {
  static TOpenDialog::TAnswer answer;
  return answer;
}

// "images|*.bmp;*.jpg" as Qt's "images (*.bmp *.jpg)", pairs joined by ";;".
QString QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

void TOpenDialog::SetAnswer(TAnswer answer) {
  InjectedAnswer() = std::move(answer);
}

bool TOpenDialog::Execute() {
  std::optional<std::string> chosen = InjectedAnswer() ? InjectedAnswer()(*this) : AskUser();
  if (!chosen || chosen->empty())
    return false;
  if (!DefaultExt.empty() && ExtractFileExt(*chosen).empty())
    *chosen += "." + DefaultExt;
  FileName = *chosen;
  return true;
}

std::optional<std::string> TOpenDialog::AskUser() const {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setNameFilter(QtNameFilters(Filter));
  if (IsSaveDialog()) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!FileName.empty())
    dialog.selectFile(QString::fromStdString(FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

void TOpenDialog::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Filter") {
    Filter = TextValue(name, value);
  } else if (name == "DefaultExt") {
    DefaultExt = TextValue(name, value);
  } else if (name == "FileName") {
    FileName = TextValue(name, value);
  } else {
    DescribedComponent::SetProperty(name, value);
  }
}
