#include "app/PlainText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>

namespace tamrilo {

QString markedText(const QPlainTextEdit& memo) {
    return memo.textCursor().selection().toPlainText();
}

QString joinLines(const QStringList& lines, QStringView lineEnd) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

void copyPlainText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace tamrilo
