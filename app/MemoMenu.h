// The text area's context menu: Qt's own entries (Undo, Cut, Copy …, German through the
// translation), then entries for the window's own actions below a separator, made afresh for
// each opening.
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

    // Adds an action of the window's own; its entries come in the order added.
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
