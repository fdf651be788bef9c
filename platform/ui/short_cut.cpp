#include "platform/ui/short_cut.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "platform/core/exception.h"

void BindShortCut(QWidget* widget, const std::string& text, std::function<void()> action) {
  const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(text));
  if (keys.count() != 1 || keys[0].key() == Qt::Key_unknown)
    throw EInvalidArgument("Invalid property value: ShortCut");
  // Window-wide, like a menu's short-cut: it works wherever the focus is in the window.
  auto* short_cut = new QShortcut(keys, widget);
  short_cut->setContext(Qt::WindowShortcut);
  short_cut->setAutoRepeat(false);
  QObject::connect(short_cut, &QShortcut::activated, widget, std::move(action));
}
