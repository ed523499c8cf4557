#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tamrilo {

bool loadGermanQtTexts(QCoreApplication& app) {
    // Dates and sizes in the file dialog go with its German words; a German locale of the
    // user's (Austria, Switzerland) is kept as it is.
    if (QLocale::system().language() != QLocale::German) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace tamrilo
