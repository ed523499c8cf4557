// The text area's context menu: Qt's own entries (Undo, Cut, Copy …, German through the
// translation), then the window's own entries below a separator.
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace tamrilo {

class MemoMenu : public QObject {
  public:
    explicit MemoMenu(QPlainTextEdit& memo);

    // Adds an entry of the window's own; the entries come in the order added.
    void addEntry(QAction* action);

    // The menu as it comes up at `pos` (the text area's viewport coordinates); the caller
    // owns it.
    QMenu* create(const QPoint& pos) const;

  private:
    void popUp(const QPoint& pos);

    QPlainTextEdit& memo_;
    QList<QAction*> entries_;
};

}  // namespace tamrilo
