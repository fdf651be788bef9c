/*
 * Narrows a drag's MIME data down to local files, with LocalFilePath dropping remote items and
 * folders. DraggedLocalFiles keeps every remaining path. FirstDraggedFileMatches judges only the
 * first item, comparing its name with wildcard masks.
 */
#include "platform/ui/file_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The local path of `url`, or empty for a remote item or a folder.
QString LocalFilePath(const QUrl& url) {
  if (!url.isLocalFile())
    return {};
  const QString path = url.toLocalFile();
  // A folder gives an empty path, just as a remote item does, so callers need to test emptiness
  // only.
  return QFileInfo(path).isDir() ? QString() : path;
}

}  // namespace

std::vector<std::string> DraggedLocalFiles(const QMimeData& data) {
  std::vector<std::string> files;
  for (const QUrl& url : data.urls()) {
    const QString path = LocalFilePath(url);
    if (!path.isEmpty())
      files.push_back(path.toStdString());
  }
  return files;
}

bool FirstDraggedFileMatches(const QMimeData& data, const std::string& patterns) {
  if (!data.hasUrls() || data.urls().isEmpty())
    return false;
  const QString path = LocalFilePath(data.urls().front());
  if (path.isEmpty())
    return false;
  const QString name = QFileInfo(path).fileName();
  // SkipEmptyParts turns "*.bmp;;" into one mask. Empty patterns give no mask at all, and so
  // false.
  const QStringList masks =
      QString::fromStdString(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& mask : masks) {
    // The wildcard expression spans the whole name, so "*.bmp" matches "A.BMP" but not
    // "a.bmp.txt".
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    if (pattern.match(name).hasMatch())
      return true;
  }
  return false;
}
