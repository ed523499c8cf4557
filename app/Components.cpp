/*
 * Narrows three Qt facilities to what the window needs: copied text leaves without formatting,
 * painting goes to a handler, and a "text|pattern" filter is translated before Dialogs asks for a
 * file.
 */
#include "app/Components.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

#include "app/PlainText.h"

namespace tamrilo {

QMimeData* TMemo::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(markedText(*this));
    return data;
}

void TPaintBox::paintEvent(QPaintEvent* event) {
    // Counts every paint event, even with no handler set.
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
        // Cancelling leaves FileName with its earlier value.
        return false;
    }
    FileName = *chosen;
    return true;
}

QString TOpenDialog::qtFilter() const {
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps through text and pattern pairs; a last part without a partner is dropped.
    // "Bilder|*.Bmp;*.*" becomes "Bilder (*.Bmp *.bmp *.BMP *)".
    for (int n = 0; n + 1 < parts.size(); n += 2) {
        QStringList patterns;
        for (QString pattern : parts[n + 1].split(QLatin1Char(';'))) {
            // "*.*" means every file, as it always has on the systems the filter comes from;
            // taken literally it would hide every name without a dot.
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
            for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()}) {
                // A pattern already in lower case, or "*", yields equal variants, which are listed
                // once.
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
