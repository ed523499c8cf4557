// tamrilo [DATEI …]: the call is read before the window system starts, so that --help,
// --version and a wrong call need no display; the files named are loaded one after the other,
// like the load command, as soon as the window is up.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tamrilo {

// What a call asks for.
struct Call {
    enum class Kind { Run, Help, Version, Wrong };
    Kind kind = Kind::Run;
    QString text;       // Help, Version, Wrong: what is printed, without a last line end
    QStringList files;  // Run: the files, as absolute paths
};

// Reads a call, the program's name first. Qt's own options (-platform, -display, -style …)
// are passed over: the application object takes them later. The help's German texts need a
// QCoreApplication with the German Qt texts.
Call readCall(const QStringList& arguments);

// For main, before any window system is started: reads the call with an application object
// of its own that needs no display. For help, version or a wrong call it prints the text and
// gives the exit status (0, or 2 for a wrong call); else nothing, and the files go to `files`.
std::optional<int> checkCall(int argc, char** argv, QStringList& files);

}  // namespace tamrilo
