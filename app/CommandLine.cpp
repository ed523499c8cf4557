#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "Version.h"

namespace tamrilo {

QStringList commandLineFiles(const QStringList& arguments) {
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("tamrilo", "Bilder in GPRINT-Zeilen für den PC-E500"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DATEI"),
                                 QCoreApplication::translate("tamrilo",
                                                             "Bilder, die nach dem "
                                                             "Start geladen werden"),
                                 QStringLiteral("[DATEI …]"));
    if (!parser.parse(arguments)) {
        // A wrong call ends with status 2, as the converter's does.
        std::fprintf(stderr, "tamrilo: %s\n", qPrintable(parser.errorText()));
        std::exit(2);
    }
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }
    QStringList files;
    for (const QString& name : parser.positionalArguments()) {
        // Made absolute now: the save dialog proposes the picture's folder.
        files << QFileInfo(name).absoluteFilePath();
    }
    return files;
}

}  // namespace tamrilo
