// The window's preview after loading a file, for comparing the web page with it. Reads one
// job a line from standard input,
// "FILE<TAB>OUT.ppm[<TAB>FIT<TAB>DITHER<TAB>THRESHOLD<TAB>INVERT<TAB>FULL]" (the choices as
// numbers, in the order of the import's enums; FULL 1 for all 240 columns), makes a fresh window,
// loads the file and writes what PaintBox1 then shows as a binary PPM.
//
// A one-bit PCX goes through the window's own load command, and the window's text after it goes
// to OUT.ppm.txt (UTF-8, as the text field holds it). A picture to import is imported
// by the core with the choices given, into the window's store, as the import dialog's OK does.
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "CoreAsText.h"
#include "FakeDialogs.h"
#include "app/LoadQueue.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "image/PcxFile.h"
#include "import/Import.h"
#include "load/Load.h"

namespace {

bool needsImport(const std::string& path) {
    const tamrilo::FileBytes head = tamrilo::readPictureFile(path);
    return head.ok() && tamrilo::classifyPicture(head.bytes) == tamrilo::PictureKind::Import;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tamrilo::TApplication app(argc, argv);
    QTextStream in(stdin);
    for (QString job = in.readLine(); !job.isNull(); job = in.readLine()) {
        const QStringList f = job.split(QLatin1Char('\t'));
        if (f.size() != 2 && f.size() != 7) {
            std::fprintf(stderr, "window_preview: falscher Auftrag: %s\n", qPrintable(job));
            return 2;
        }
        tamrilo::test::FakeDialogs dialogs;
        tamrilo::TForm1 form(dialogs);
        const std::string path = QFile::encodeName(f[0]).toStdString();
        if (f.size() == 7 && needsImport(path)) {
            tamrilo::ImportOptions options;
            options.fit = static_cast<tamrilo::Fit>(f[2].toInt());
            options.dither = static_cast<tamrilo::Dither>(f[3].toInt());
            options.threshold = f[4].toInt();
            options.invert = f[5].toInt() != 0;
            // Fitted into the columns of the form, as the window fits it.
            tamrilo::OutputForm lines;
            lines.fullWidth = f[6].toInt() != 0;
            options = tamrilo::fittedToForm(options, lines);
            const tamrilo::ScaledPicture picture = tamrilo::scalePictureFile(path, options);
            if (!picture.ok()) {
                // Nothing loaded, so no picture: the page must refuse the file too.
                continue;
            }
            tamrilo::renderOneBit(picture, options, form.Store);
        } else {
            dialogs.files.push_back(f[0]);
            form.Button1OnClick(nullptr);
            // The file is read off the UI thread; the load ends in the event loop.
            while (form.Loads->busy()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            QFile text(f[1] + QStringLiteral(".txt"));
            if (!text.open(QIODevice::WriteOnly) ||
                text.write(form.Memo1->toPlainText().toUtf8()) < 0) {
                std::fprintf(stderr, "window_preview: %s kann nicht geschrieben werden\n",
                             qPrintable(text.fileName()));
                return 1;
            }
        }
        const QImage shown =
            form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB888);
        if (!shown.save(f[1], "PPM")) {
            std::fprintf(stderr, "window_preview: %s kann nicht geschrieben werden\n",
                         qPrintable(f[1]));
            return 1;
        }
    }
    return 0;
}
