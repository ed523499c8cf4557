// The yardstick: a minimal Qt Widgets program that shows one empty window of the same size
// and reports its first painted frame and its resident memory, as window_bench does.
// With --label the window also shows one line of text, which starts Qt's font system; with
// --info a message box comes first and is answered at once, as the real window's info message.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "bench/Measure.h"

namespace {

class Window : public QWidget {
  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            QTimer::singleShot(0, this, [] {
                std::printf("first_frame_ns %lld\nrss_kib %ld\n", bench::monotonicNs(),
                            bench::rssKib());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QWidget::event(e);
    }

  private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setFixedSize(747, 507);
    if (QCoreApplication::arguments().contains(QStringLiteral("--label"))) {
        auto* label = new QLabel(QStringLiteral("Tamrilo"), &window);
        label->move(10, 10);
    }
    if (QCoreApplication::arguments().contains(QStringLiteral("--info"))) {
        bench::answerMessageBoxes(&app);
        QMessageBox::information(nullptr, QStringLiteral("minimal"),
                                 QStringLiteral("PCX-Grafikkonvertierungsprogramm"));
    }
    window.show();
    return app.exec();
}
