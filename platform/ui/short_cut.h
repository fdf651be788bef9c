#pragma once
// A key combination that runs an action while the control's window is active: the
// "ShortCut" setting of buttons ("Ctrl+O", "Ctrl+Return"). Used inside platform/ui only.

#include <functional>
#include <string>

class QWidget;

// Binds `text` to `action` for as long as `widget` exists; a widget's earlier binding of
// the same text stays. EInvalidArgument naming the property when `text` is no single key
// combination.
void BindShortCut(QWidget* widget, const std::string& text, std::function<void()> action);
