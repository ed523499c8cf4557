#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <vector>

#include "Version.h"
#include "app/Translation.h"

namespace tamrilo {

namespace {

// The options that QGuiApplication, QApplication and the X11 plugin take out of the call,
// with one dash or two; those with a value take it as the next argument or after "=".
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"geometry", true},      {"qwindowicon", true},
    {"icon", true},          {"qwindowtitle", true},
    {"title", true},         {"session", true},
    {"display", true},       {"name", true},
    {"visual", true},        {"style", true},
    {"stylesheet", true},    {"reverse", false},
    {"widgetcount", false},  {"sync", false},
    {"nograb", false},       {"dograb", false},
};

// How many arguments from `at` on are one of Qt's options: 0, 1 or 2.
int qtOptionLength(const QStringList& arguments, qsizetype at) {
    QString arg = arguments[at];
    if (!arg.startsWith(QLatin1Char('-'))) {
        return 0;
    }
    arg.remove(0, arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = arg.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? arg : arg.left(equals);
    for (const QtOption& option : kQtOptions) {
        if (name != QLatin1String(option.name)) {
            continue;
        }
        if (!option.takesValue) {
            return equals < 0 ? 1 : 0;
        }
        if (equals >= 0) {
            return 1;
        }
        return at + 1 < arguments.size() ? 2 : 0;
    }
    return 0;
}

// The call without Qt's options; everything after "--" is left as it is.
QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList rest;
    for (qsizetype n = 0; n < arguments.size();) {
        if (arguments[n] == QLatin1String("--")) {
            rest += arguments.mid(n);
            break;
        }
        const int length = n == 0 ? 0 : qtOptionLength(arguments, n);
        if (length == 0) {
            rest << arguments[n++];
        } else {
            n += length;
        }
    }
    return rest;
}

QString withoutLastLineEnd(QString text) {
    while (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

}  // namespace

Call readCall(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("tamrilo", "Bilder in GPRINT-Zeilen für den PC-E500"));
    // Not addHelpOption(): its --help-all would list Qt's options, which only the window
    // system's application object knows. The texts are Qt's own, in its translation.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DATEI"),
                                 QCoreApplication::translate("tamrilo",
                                                             "Bilder, die nach dem "
                                                             "Start geladen werden"),
                                 QStringLiteral("[DATEI …]"));
    Call call;
    if (!parser.parse(withoutQtOptions(arguments))) {
        call.kind = Call::Kind::Wrong;
        call.text = QStringLiteral("tamrilo: ") + parser.errorText();
        return call;
    }
    if (parser.isSet(help)) {
        call.kind = Call::Kind::Help;
        call.text = withoutLastLineEnd(parser.helpText());
        return call;
    }
    if (parser.isSet(version)) {
        call.kind = Call::Kind::Version;
        call.text = QStringLiteral("tamrilo ") + QString::fromUtf8(kVersionText);
        return call;
    }
    for (const QString& name : parser.positionalArguments()) {
        // Made absolute now: the save dialog proposes the picture's folder.
        call.files << QFileInfo(name).absoluteFilePath();
    }
    return call;
}

std::optional<int> checkCall(int argc, char** argv, QStringList& files) {
    // A copy: the application object may take arguments out of what it is given.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    int count = argc;
    QCoreApplication core(count, args.data());
    loadGermanQtTexts(core);
    const Call call = readCall(QCoreApplication::arguments());
    switch (call.kind) {
        case Call::Kind::Run:
            files = call.files;
            return std::nullopt;
        case Call::Kind::Help:
        case Call::Kind::Version:
            std::fprintf(stdout, "%s\n", qPrintable(call.text));
            return 0;
        case Call::Kind::Wrong:
            // A wrong call ends with status 2, as the converter's does.
            std::fprintf(stderr, "%s\n", qPrintable(call.text));
            return 2;
    }
    return 2;
}

}  // namespace tamrilo
