// The window's preview after loading a file, for comparing the web page with it: loads each
// file into a freshly made window through its load command and writes what PaintBox1 then
// shows as a binary PPM.
// Usage: window_preview FILE OUT.ppm [FILE OUT.ppm ...]
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "FakeDialogs.h"
#include "app/TApplication.h"
#include "app/Unit1.h"

namespace tamrilo::test {

void FakeDialogs::record(const char* kind, QWidget* parent, const QString& title,
                         const QString& text) {
    QWidget* window = parent ? parent->window() : nullptr;
    calls.push_back({QString::fromLatin1(kind), title, text, window && window->isVisible()});
}

}  // namespace tamrilo::test

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fputs("Aufruf: window_preview DATEI AUSGABE.ppm [DATEI AUSGABE.ppm ...]\n", stderr);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tamrilo::TApplication app(argc, argv);
    for (int n = 1; n + 1 < argc; n += 2) {
        tamrilo::test::FakeDialogs dialogs;
        tamrilo::TForm1 form(dialogs);
        dialogs.files.push_back(QString::fromLocal8Bit(argv[n]));
        form.Button1OnClick(nullptr);
        const QImage shown =
            form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB888);
        if (!shown.save(QString::fromLocal8Bit(argv[n + 1]), "PPM")) {
            std::fprintf(stderr, "window_preview: %s kann nicht geschrieben werden\n", argv[n + 1]);
            return 1;
        }
    }
    return 0;
}
