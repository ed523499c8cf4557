/*
 * Builds context menus from entries that copy each action's state at opening time and hand a click
 * on to the action. A change to an action while a menu is open does not reach its entry; the next
 * opening picks it up.
 */
#include "app/MenuEntries.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace tamrilo {

void addEntries(QMenu& menu, const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* entry = menu.addAction(action->text());
        entry->setObjectName(action->objectName());
        entry->setCheckable(action->isCheckable());
        entry->setChecked(action->isChecked());
        entry->setEnabled(action->isEnabled());
        entry->setToolTip(action->toolTip());
        // Shown beside the entry; the action itself takes the key in the window.
        entry->setShortcut(action->shortcut());
        // Limits the key to the menu itself, so that it does not compete with the action's own
        // shortcut in the window.
        entry->setShortcutContext(Qt::WidgetShortcut);
        // The entry's tick has turned already; the action's turns with trigger().
        QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
    }
}

void installEntryMenu(QWidget& widget) {
    widget.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&widget, &QWidget::customContextMenuRequested, &widget,
                     [&widget](const QPoint& pos) {
                         auto* menu = new QMenu(&widget);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         // The actions are read at each opening, so those added after installation
                         // appear too.
                         addEntries(*menu, widget.actions());
                         menu->popup(widget.mapToGlobal(pos));
                     });
}

}  // namespace tamrilo
