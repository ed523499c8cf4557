#include "app/FullWidth.h"

#include "codegen/GPrint.h"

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

void FullWidth::noteReport(Memo& memo, std::size_t linesBefore) const {
    if (isOn()) {
        noteFullWidth(memo, linesBefore);
    }
}

std::vector<std::string> FullWidth::lines(const ImageStore& store) const {
    return gprintLines(store, isOn());
}

}  // namespace tamrilo
