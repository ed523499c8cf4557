// The text that leaves the window, through the clipboard or a file: plain text only, so that
// it never brings the text area's font or formatting along.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QPlainTextEdit;

namespace tamrilo {

// What is marked in the text area, with line feeds between its lines; empty when nothing is.
QString markedText(const QPlainTextEdit& memo);

// The lines, each ended by `lineEnd`.
QString joinLines(const QStringList& lines, QStringView lineEnd = u"\n");

// Puts the text on the system clipboard as text/plain and nothing else.
void copyPlainText(const QString& text);

}  // namespace tamrilo
