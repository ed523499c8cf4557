/*
 * Presents the text area's document as lines counted from 0, where an empty last block is not yet
 * a line.
 */
#include "app/QtMemo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <stdexcept>

namespace tamrilo {

std::size_t QtMemo::lineCount() const {
    const QTextDocument* doc = edit_.document();
    if (doc->isEmpty()) {
        return 0;
    }
    const int blocks = doc->blockCount();
    // "A\n" has two blocks but counts as one line.
    return static_cast<std::size_t>(doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks);
}

std::size_t QtMemo::appendLine(const std::string& text) {
    QTextDocument* doc = edit_.document();
    // An empty last block is filled rather than followed by a new one: "B" after "A\n" gives
    // "A\nB" and index 1.
    const bool startsLine = doc->isEmpty() || doc->lastBlock().text().isEmpty();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const QString line = QString::fromStdString(text);
    cursor.insertText(startsLine ? line : QLatin1Char('\n') + line);
    return lineCount() - 1;
}

std::string QtMemo::line(std::size_t index) const {
    if (index >= lineCount()) {
        throw std::out_of_range("Invalid memo line index");
    }
    return edit_.document()->findBlockByNumber(static_cast<int>(index)).text().toStdString();
}

}  // namespace tamrilo
