/*
 * Defers loading through a zero timer bound to the widget, so nothing runs once the widget is
 * destroyed.
 */
#include "app/MainWindow.h"

#include <QTimer>
#include <QWidget>

namespace tamrilo {

void loadLater(MainWindow& window, const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, &window.widget(), [&window, files] {
        for (const QString& file : files) {
            window.loadFile(file);
        }
    });
}

}  // namespace tamrilo
