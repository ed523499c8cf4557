// Measures the window from inside: the moment of the first painted frame after start, the
// resident memory after one load, and the cost of many loads in a row.
//   window_bench startup PCX        prints first_frame_ns and rss_kib
//   window_bench growth PCX N       prints the time of load 1, load N and the slowest load
//   window_bench sparse SMALL HUGE  prints the load time of a small and a huge file
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app/LoadQueue.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "bench/Measure.h"

namespace {

using bench::answerMessageBoxes;
using bench::monotonicNs;
using bench::rssKib;

// The real message boxes and file dialog, except that the file is picked at once.
class PickingDialogs : public tamrilo::QtDialogs {
  public:
    QString file;
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override {
        return file;
    }
};

// Reports once, right after the first paint of `widget` has been handled and flushed.
class FirstFrame : public QObject {
  public:
    std::function<void()> then;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && then) {
            auto done = std::move(then);
            then = nullptr;
            QTimer::singleShot(0, this, [done] { done(); });
        }
        return false;
    }
};

int startup(tamrilo::TApplication& app, PickingDialogs& dialogs) {
    answerMessageBoxes(&app);
    tamrilo::TForm1 form(dialogs);
    FirstFrame first;
    form.PaintBox1->installEventFilter(&first);
    first.then = [&] {
        std::printf("first_frame_ns %lld\n", monotonicNs());
        form.Button1->click();
        QCoreApplication::processEvents();
        std::printf("rss_kib %ld\n", rssKib());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    form.show();
    return app.exec();
}

// From the click to the end of the load: loads are read and decoded off the UI thread, so
// the time runs until the queue is idle and the repaint that follows has been handled.
double loadMs(tamrilo::TForm1& form) {
    const auto t0 = std::chrono::steady_clock::now();
    form.Button1->click();
    QCoreApplication::processEvents();
    while (form.Loads->busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();  // the repaint and layout that follow a load
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

int growth(PickingDialogs& dialogs, int loads) {
    answerMessageBoxes(QCoreApplication::instance());
    tamrilo::TForm1 form(dialogs);
    form.show();
    QCoreApplication::processEvents();
    double first = 0;
    double last = 0;
    double slowest = 0;
    for (int n = 1; n <= loads; ++n) {
        const double ms = loadMs(form);
        if (n == 1) {
            first = ms;
        }
        last = ms;
        slowest = std::max(slowest, ms);
    }
    std::printf("lines %d\nfirst_ms %.3f\nlast_ms %.3f\nslowest_ms %.3f\n",
                form.Memo1->document()->blockCount(), first, last, slowest);
    return 0;
}

int sparse(PickingDialogs& dialogs, const QString& small, const QString& huge) {
    answerMessageBoxes(QCoreApplication::instance());
    tamrilo::TForm1 form(dialogs);
    form.show();
    QCoreApplication::processEvents();
    for (int round = 0; round < 3; ++round) {  // warm up, then report the last round
        dialogs.file = small;
        const double smallMs = loadMs(form);
        dialogs.file = huge;
        const double hugeMs = loadMs(form);
        if (round == 2) {
            std::printf("small_ms %.3f\nhuge_ms %.3f\n", smallMs, hugeMs);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    tamrilo::TApplication app(argc, argv);
    PickingDialogs dialogs;
    app.setDialogs(&dialogs);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3) {
        dialogs.file = args[2];
        if (args[1] == "startup") {
            return startup(app, dialogs);
        }
        if (args[1] == "growth" && args.size() >= 4) {
            return growth(dialogs, args[3].toInt());
        }
        if (args[1] == "sparse" && args.size() >= 4) {
            return sparse(dialogs, args[2], args[3]);
        }
    }
    std::fprintf(stderr, "Aufruf: window_bench startup PCX | growth PCX N | sparse KLEIN GROSS\n");
    return 2;
}
