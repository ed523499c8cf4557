#include "app/MemoMenu.h"

namespace tamrilo {

QMenu* buildMemoMenu(QPlainTextEdit& edit) {
    QMenu* menu = edit.createStandardContextMenu();
    const QList<QAction*> own = edit.actions();
    if (!own.isEmpty()) {
        menu->addSeparator();
        menu->addActions(own);
    }
    return menu;
}

void useMemoMenu(QPlainTextEdit& edit) {
    edit.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&edit, &QWidget::customContextMenuRequested, &edit,
                     [&edit](const QPoint& pos) {
                         QMenu* menu = buildMemoMenu(edit);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // The position comes in the coordinates of the scrolled viewport.
                         menu->popup(edit.viewport()->mapToGlobal(pos));
                     });
}

}  // namespace tamrilo
