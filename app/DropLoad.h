// Files dropped anywhere on the window, from a file manager, are loaded like the load
// command, in order; the URLs never land in the text. Plain text dropped into the text area
// is still inserted there.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace tamrilo {

class MainWindow;

// The local files in a drop; empty when it holds none (then it is no drop of files).
QStringList droppedFiles(const QMimeData& data);

void installDropLoad(MainWindow& window);

}  // namespace tamrilo
