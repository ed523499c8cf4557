#include "app/Keys.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QWidget>

#include "app/MainWindow.h"

namespace tamrilo {

void installKeys(MainWindow& window) {
    QWidget& form = window.widget();
    const auto key = [&form](QKeySequence keys, auto handler) {
        auto* shortcut = new QShortcut(keys, &form);
        QObject::connect(shortcut, &QShortcut::activated, &form, handler);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_O), [&window] { window.chooseAndLoad(); });
    key(QKeySequence(Qt::Key_F1), [&window] { window.showInfo(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [&form] { form.close(); });
    // One history, the text area's, for typing and loading alike; with the focus on a button
    // the keys still reach it. The text area takes the keys itself when it has the focus.
    QPlainTextEdit& text = window.textArea();
    key(QKeySequence(Qt::CTRL | Qt::Key_Z), [&text] { text.undo(); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [&text] { text.redo(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Y), [&text] { text.redo(); });
}

}  // namespace tamrilo
