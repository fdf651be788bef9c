#pragma once
// Which dragged items a window takes as dropped files. Used inside platform/ui only.

#include <QStringList>
#include <string>
#include <vector>

class QMimeData;

// The local files among the dragged items, in their order; folders and other items left out.
std::vector<std::string> DraggedLocalFiles(const QMimeData& data);

// True when the first dragged item is a local file whose name matches one of `patterns`
// ("*.bmp;*.jpg", letters of any case).
bool FirstDraggedFileMatches(const QMimeData& data, const std::string& patterns);
