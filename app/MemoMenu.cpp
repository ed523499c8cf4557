/*
 * Replaces the text area's built-in context menu with one that create() builds and popUp() shows,
 * deleting it on closing.
 */
#include "app/MemoMenu.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/MenuEntries.h"

namespace tamrilo {

MemoMenu::MemoMenu(QPlainTextEdit& memo) : QObject(&memo), memo_(memo) {
    memo.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&memo, &QWidget::customContextMenuRequested, this, &MemoMenu::popUp);
}

void MemoMenu::addEntry(QAction* action) {
    entries_.append(action);
}

QMenu* MemoMenu::create(const QPoint& pos) const {
    QMenu* menu = memo_.createStandardContextMenu(pos);
    if (!entries_.isEmpty()) {
        menu->addSeparator();
        addEntries(*menu, entries_);
    }
    return menu;
}

void MemoMenu::popUp(const QPoint& pos) {
    QMenu* menu = create(pos);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(memo_.viewport()->mapToGlobal(pos));
}

}  // namespace tamrilo
