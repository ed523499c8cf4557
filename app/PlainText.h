// The text that leaves the window, through the clipboard or a file: plain text only, so that
// it never brings the text area's font or formatting along.
#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace tamrilo {

// What is marked in the text area, with line feeds between its lines; empty when nothing is.
QString markedText(const QPlainTextEdit& memo);

// What copying or saving takes: the marked text or, with nothing marked, the last load's
// lines, each ended by a line feed. Empty before any load with nothing marked.
QString outgoingText(const QPlainTextEdit& memo, const QStringList& lastLines);

// Puts the text on the system clipboard as text/plain and nothing else.
void copyPlainText(const QString& text);

}  // namespace tamrilo
