#include "app/Keys.h"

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
}

}  // namespace tamrilo
