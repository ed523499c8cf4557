/*
 * Builds one checkable action, off at first, and hands it to both the window and the preview,
 * whose policy turns its actions into a context menu.
 */
#include "app/FullWidth.h"

namespace tamrilo {

FullWidth::FullWidth(QWidget& window, QWidget& preview)
    : QObject(&window), action_(new QAction(tr("Alle 240 Spalten umwandeln"), &window)) {
    action_->setObjectName(QStringLiteral("AlleSpalten"));
    action_->setCheckable(true);
    action_->setChecked(false);
    action_->setShortcut(key());
    action_->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action_);
    preview.addAction(action_);
    preview.setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace tamrilo
