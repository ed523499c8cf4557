// Qt's own texts (file dialog, message box buttons, context menus) in German, whatever the
// user's locale: the window's own texts are German too.
#pragma once

class QCoreApplication;

namespace tamrilo {

// Installs Debian's German Qt translation (qt6-translations-l10n) on the application; false
// when it is not installed, and Qt's texts then stay English.
bool loadGermanQtTexts(QCoreApplication& app);

}  // namespace tamrilo
