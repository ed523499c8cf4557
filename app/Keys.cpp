#include "app/Keys.h"

#include <QShortcut>

#include "app/Unit1.h"

namespace tamrilo {

void installKeys(TForm1& form) {
    const auto key = [&form](QKeySequence keys, auto handler) {
        auto* shortcut = new QShortcut(keys, &form);
        QObject::connect(shortcut, &QShortcut::activated, &form, handler);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_O), [&form] { form.Button1OnClick(form.Button1); });
    key(QKeySequence(Qt::Key_F1), [&form] { form.Button2OnClick(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [&form] { form.close(); });
}

}  // namespace tamrilo
