#include "platform/ui/busy_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

BusyCursor::BusyCursor() {
  // Long work handles no events: first the windows are drawn as they are now, so that a
  // dialog just closed leaves no picture of itself over them while the work runs.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible())
      window->repaint();
  }
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
  QGuiApplication::restoreOverrideCursor();
}
