/*
 * Gets a file name for the open and save dialogs, either from QFileDialog or from an injected
 * answer, and completes that name with an extension. Execute picks where the name comes from, then
 * adds the chosen filter's extension or DefaultExt. AskUser turns Filter into Qt's name filters
 * and preselects FilterIndex and FileName. It also adds the recent files when there are any, and
 * writes back the filter the user chose. The injected answer is one static shared by every dialog.
 */
#include "platform/ui/file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>
#include <QUrl>

#include "platform/runtime/file_name_parts.h"

namespace {

TOpenDialog::TAnswer& InjectedAnswer() {
  // A function-local static: one answer for every dialog, which stays in force until SetAnswer is
  // given an empty function.
  static TOpenDialog::TAnswer answer;
  return answer;
}

// "images|*.bmp;*.jpg" as Qt's "images (*.bmp *.jpg)", pairs joined by ";;".
QString QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read two at a time, so a trailing description without patterns is dropped: "a|*.x|b"
  // gives only "a (*.x)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return filters.join(QStringLiteral(";;"));
}

// The extension the index-th filter's first pattern names ("png" of "*.png;*.PNG"), or empty
// for one of all names ("*", "*.*") or an index beyond the filters.
std::string FilterExtension(const std::string& filter, int index) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  // Filters are pairs, so the index-th filter's patterns sit at part 2*index-1. Index 2 of
  // "a|*.a|b|*.png" is part 3, "*.png".
  const int patterns = 2 * index - 1;
  if (index < 1 || patterns >= parts.size())
    return {};
  const QString first = parts[patterns].split(QLatin1Char(';')).first().trimmed();
  // Refused: a pattern that does not start with "*.", one with a second wildcard such as "*.t*",
  // and a bare "*.".
  if (!first.startsWith(QStringLiteral("*.")) || first.indexOf(QLatin1Char('*'), 1) >= 0 ||
      first.size() == 2)
    return {};
  return first.mid(2).toStdString();
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

void TOpenDialog::SetAnswer(TAnswer answer) {
  InjectedAnswer() = std::move(answer);
}

bool TOpenDialog::Execute() {
  std::optional<std::string> chosen = InjectedAnswer() ? InjectedAnswer()(*this) : AskUser();
  // An empty name counts as a cancel, just as no name does.
  if (!chosen || chosen->empty())
    return false;
  // Only a name without extension is completed. With filter 1 "*.png", "pic" becomes "pic.png".
  // With "*.*" chosen it takes DefaultExt instead, and with that empty it stays "pic".
  if (ExtractFileExt(*chosen).empty()) {
    std::string extension = FilterExtension(Filter, FilterIndex);
    if (extension.empty())
      extension = DefaultExt;
    if (!extension.empty())
      *chosen += "." + extension;
  }
  FileName = *chosen;
  return true;
}

int TOpenDialog::FilterIndexOf(const std::string& file_name) const {
  const QString extension = QString::fromStdString(ExtractFileExt(file_name));
  // A name without extension matches no pattern, so the current FilterIndex is kept.
  if (extension.isEmpty())
    return FilterIndex;
  const QStringList parts = QString::fromStdString(Filter).split(QLatin1Char('|'));
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
      if (pattern.trimmed().compare(QLatin1Char('*') + extension, Qt::CaseInsensitive) == 0)
        return i / 2 + 1;
    }
  }
  return FilterIndex;
}

namespace {

// The recent files' folders among the dialog's places and in its history, and the files
// themselves in a list of their own below its fields: choosing one selects it.
void OfferRecentFiles(QFileDialog& dialog, const std::vector<std::string>& files) {
  QStringList folders;
  for (const std::string& file : files) {
    const QString folder = QFileInfo(QString::fromStdString(file)).absolutePath();
    // Several recent files in one folder give that folder once, in the order it first appears.
    if (!folders.contains(folder))
      folders << folder;
  }
  dialog.setHistory(folders);
  QList<QUrl> places = dialog.sidebarUrls();
  for (const QString& folder : folders) {
    const QUrl place = QUrl::fromLocalFile(folder);
    if (!places.contains(place))
      places << place;
  }
  dialog.setSidebarUrls(places);
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  // Only Qt's own dialog has a grid layout to extend. Without one, the folders are still offered
  // but the list of files is not.
  if (!grid)
    return;
  auto* recent = new QComboBox(&dialog);
  recent->setObjectName(QStringLiteral("recentFiles"));
  for (const std::string& file : files) {
    const QFileInfo info(QString::fromStdString(file));
    recent->addItem(
        info.fileName() + QStringLiteral("  (") + info.absolutePath() + QLatin1Char(')'),
        info.absoluteFilePath());
  }
  // The box starts with nothing shown, so the user's first pick emits activated.
  recent->setCurrentIndex(-1);
  // The connection's context is the dialog, so it ends with it. Each item's data is the file's
  // absolute path, which selectFile then takes.
  QObject::connect(recent, &QComboBox::activated, &dialog, [&dialog, recent](int index) {
    dialog.selectFile(recent->itemData(index).toString());
  });
  auto* label = new QLabel(QStringLiteral("Recent:"), &dialog);
  label->setBuddy(recent);
  // The new row goes below every existing row: the label in column 0 and the list spanning the
  // remaining columns.
  const int row = grid->rowCount();
  grid->addWidget(label, row, 0);
  grid->addWidget(recent, row, 1, 1, grid->columnCount() - 1);
}

}  // namespace

std::optional<std::string> TOpenDialog::AskUser() {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setNameFilter(QtNameFilters(Filter));
  if (IsSaveDialog()) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile lets the open dialog confirm a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
  }
  if (!RecentFiles.empty()) {
    // Qt's own dialog, whose layout takes the list of recent files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    OfferRecentFiles(dialog, RecentFiles);
  }
  // No default suffix for Qt: Execute adds the one of the filter chosen.
  const QStringList filters = dialog.nameFilters();
  // A FilterIndex outside 1 to the number of filters leaves Qt's own first choice.
  if (FilterIndex >= 1 && FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[FilterIndex - 1]);
  if (!FileName.empty())
    dialog.selectFile(QString::fromStdString(FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  // The filter the user ended on, counted from 1, so the next Execute opens with it.
  FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().first().toStdString();
}

// Names not listed here go to the base, which throws. RecentFiles has no setting of its own.
void TOpenDialog::SetProperty(const std::string& name, const TPropertyValue& value) {
  if (name == "Filter") {
    Filter = TextValue(name, value);
  } else if (name == "DefaultExt") {
    DefaultExt = TextValue(name, value);
  } else if (name == "FilterIndex") {
    FilterIndex = IntValue(name, value);
  } else if (name == "FileName") {
    FileName = TextValue(name, value);
  } else {
    DescribedComponent::SetProperty(name, value);
  }
}
