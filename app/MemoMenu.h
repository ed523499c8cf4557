// The text area's context menu: Qt's standard entries, then the window's own.
#pragma once

#include <QMenu>
#include <QPlainTextEdit>

namespace tamrilo {

// Qt's standard menu of `edit` (undo, cut, copy, paste, select all …) followed, below a
// separator, by every action added to `edit` with QWidget::addAction. The caller owns it.
QMenu* buildMemoMenu(QPlainTextEdit& edit);

// Shows buildMemoMenu whenever the text area asks for its context menu, so that a feature
// adds an entry with nothing but edit.addAction(action).
void useMemoMenu(QPlainTextEdit& edit);

}  // namespace tamrilo
