#include "app/Components.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

namespace tamrilo {

void TPaintBox::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    if (onPaint_) {
        QPainter painter(this);
        onPaint_(painter, event->rect());
    }
}

bool TOpenDialog::Execute() {
    const std::optional<QString> chosen =
        dialogs_.openFile(owner_, QObject::tr("Grafik laden"), qtFilter());
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}

QString TOpenDialog::qtFilter() const {
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int n = 0; n + 1 < parts.size(); n += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[n + 1].split(QLatin1Char(';'))) {
            for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
                if (!patterns.contains(variant)) {
                    patterns << variant;
                }
            }
        }
        entries << parts[n] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace tamrilo
