#include "app/FormSwitch.h"

#include "app/MainWindow.h"
#include "load/Load.h"

namespace tamrilo {

FormSwitch::FormSwitch(MainWindow& window, QWidget& preview, const QString& text,
                       const QString& name, const QKeySequence& key)
    : QObject(&window.widget()), action_(new QAction(text, &window.widget())) {
    action_->setObjectName(name);
    action_->setCheckable(true);
    action_->setChecked(false);
    if (!key.isEmpty()) {
        action_->setShortcut(key);
        action_->setShortcutContext(Qt::WindowShortcut);
    }
    window.widget().addAction(action_);
    preview.addAction(action_);
    // The user's choice only: undo and redo set the tick without it.
    connect(action_, &QAction::triggered, this, [&window] {
        if (const std::optional<LoadResult>& last = window.lastLoad()) {
            // The user sees the change, and copying gives the new lines.
            LoadResult again = inForm(*last, window.outputForm());
            again.warnings.clear();  // told once, when it was loaded
            window.showLoad(again);
        }
    });
}

FullWidth::FullWidth(MainWindow& window, QWidget& preview)
    : FormSwitch(window, preview, tr("Alle 240 Spalten umwandeln"), QStringLiteral("AlleSpalten"),
                 key()) {}

FormSwitch* makeProgramSwitch(MainWindow& window, QWidget& preview) {
    return new FormSwitch(window, preview, QObject::tr("Als Programm (CLS, auf Taste warten)"),
                          QStringLiteral("AlsProgramm"));
}

FormSwitch* makeHexSwitch(MainWindow& window, QWidget& preview) {
    return new FormSwitch(window, preview, QObject::tr("Als Hex-Zeichenketten"),
                          QStringLiteral("AlsHex"));
}

}  // namespace tamrilo
