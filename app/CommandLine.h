// tamrilo [DATEI …]: the files named on the command line are loaded one after the other,
// like the load command, as soon as the window is up.
#pragma once

#include <QStringList>

namespace tamrilo {

// The files in `arguments` (the program's name first, Qt's own options already taken out),
// as absolute paths. --help and --version print their text and end the program; a wrong
// option ends it with a message and status 2.
QStringList commandLineFiles(const QStringList& arguments);

}  // namespace tamrilo
