// The window's own entries as a context menu shows them. Each menu gets entries of its own,
// made afresh at every opening and standing for the window's actions: a screen reader's
// bridge loses the name of an action that several menus share from its second showing on.
#pragma once

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace tamrilo {

// Adds to `menu` an entry for each action (a separator for a separator): the same text, key,
// tick and state, triggering the action.
void addEntries(QMenu& menu, const QList<QAction*>& actions);

// A right click on `widget` brings up a menu of entries for its actions().
void installEntryMenu(QWidget& widget);

}  // namespace tamrilo
