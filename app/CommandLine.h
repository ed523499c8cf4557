// tamrilo [DATEI …]: the files named on the command line are loaded one after the other,
// like the load command, as soon as the window is up.
#pragma once

#include <QStringList>

namespace tamrilo {

class TForm1;

// The files in `arguments` (the program's name first, Qt's own options already taken out),
// as absolute paths. --help and --version print their text and end the program; a wrong
// option ends it with a message and status 2.
QStringList commandLineFiles(const QStringList& arguments);

// Loads the files in turn once the event loop runs: at start right after the info message,
// with the window on the screen; after a drop once the drop has ended.
void loadLater(TForm1& form, const QStringList& files);

}  // namespace tamrilo
