/*
 * Gathers outgoing text from the selection or the last load's lines and puts it on the clipboard.
 */
#include "app/PlainText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>

namespace tamrilo {

QString markedText(const QPlainTextEdit& memo) {
    // QTextCursor::selectedText() would separate lines with U+2029; the fragment's plain text has
    // line feeds.
    return memo.textCursor().selection().toPlainText();
}

QString outgoingText(const QPlainTextEdit& memo, const QStringList& lastLines) {
    QString text = markedText(memo);
    if (text.isEmpty()) {
        for (const QString& line : lastLines) {
            text += line;
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void copyPlainText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace tamrilo
