// A large picture is decoded off the UI thread: the window and "Bild anpassen" keep
// answering while it is decoded and while the fit changes, the cursor shows that the program
// is busy, and Esc or "Abbrechen" during the decode ends the load with nothing changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <cstdio>
#include <cstring>

#include "DialogAnswerer.h"
#include "PcxBuilder.h"
#include "PreviewImage.h"
#include "WaitForLoads.h"
#include "WindowState.h"
#include "app/BackgroundScaling.h"
#include "app/ImportDialog.h"
#include "app/Unit1.h"
#include "image/PcxFile.h"

namespace tamrilo {
namespace {

// The checksum that each PNG chunk ends with.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), out.data());
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + crc;
}

// Nearly the most points the import takes, 3 * 2^24; a sanitized build decodes some twenty
// times slower, and a smaller picture keeps it to seconds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLargeSide = 4000;
#else
constexpr int kLargeSide = 7088;
#endif

// A square grey PNG of one bit per point, kLargeSide points a side, light with dark bands: a
// few hundred kilobytes that take the decoder seconds. Made once per run.
const std::string& largePng() {
    static const std::string path = [] {
        const int side = kLargeSide;
        const int rowBytes = (side + 7) / 8;
        QByteArray light(rowBytes + 1, '\xFF');
        light[0] = 0;  // no filter
        QByteArray band = light;
        std::memset(band.data() + 1, 0, rowBytes / 3);
        QByteArray rows;
        rows.reserve((rowBytes + 1) * side);
        for (int y = 0; y < side; ++y) {
            rows += (y / (side / 20)) % 2 == 0 ? light : band;
        }
        // qCompress writes the length first, then a zlib stream: what IDAT holds.
        const QByteArray stream = qCompress(rows, 9).mid(4);
        QByteArray header(13, '\0');
        qToBigEndian<quint32>(side, header.data());
        qToBigEndian<quint32>(side, header.data() + 4);
        header[8] = 1;  // bit depth; colour type 0 (grey), no interlace
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                               chunk("IDAT", stream) + chunk("IEND", {});
        const std::string file = test::scratchDir("background") + "/gross.png";
        test::writeFile(file, test::Bytes(png.begin(), png.end()));
        return file;
    }();
    return path;
}

// The window with the real dialogs, the info message at start answered.
struct RealWindow {
    QtDialogs dialogs;
    std::unique_ptr<TForm1> form;
    RealWindow() {
        test::DialogAnswerer info([](QWidget* top) { test::acceptMessageBox(top); });
        form = std::make_unique<TForm1>(dialogs);
        form->show();
    }
};

TEST(Background, TheWindowKeepsAnsweringWhileALargePictureIsDecoded) {
    const QString path = QString::fromStdString(largePng());
    RealWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));

    // A timer on the UI thread, every 20 ms: the longest gap between its ticks.
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    int ticks = 0;
    QTimer beat;
    beat.setInterval(20);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = last < 0 ? 0 : std::max(longest, now - last);
        last = now;
        ++ticks;
    });

    // The user waits for the preview, changes the fit to "Strecken", which is decoded anew,
    // waits for that and confirms.
    enum class Step { First, Refit, Done } step = Step::First;
    bool busyWhilePreparing = false;
    bool preparedAgain = false;
    int messages = 0;
    test::DialogAnswerer user([&](QWidget* top) {
        if (test::acceptMessageBox(top, &messages)) {
            return;
        }
        auto* dialog = qobject_cast<ImportDialog*>(top);
        if (dialog == nullptr || dialog->preparing()) {
            const QCursor* cursor = QApplication::overrideCursor();
            busyWhilePreparing = busyWhilePreparing ||
                                 (dialog != nullptr && cursor && cursor->shape() == Qt::BusyCursor);
            return;
        }
        if (step == Step::First) {
            dialog->fitBox->setCurrentIndex(
                dialog->fitBox->findData(static_cast<int>(Fit::Stretch)));
            preparedAgain = dialog->preparing();
            step = Step::Refit;
        } else if (step == Step::Refit) {
            dialog->buttons->button(QDialogButtonBox::Ok)->click();
            step = Step::Done;
        }
    });
    clock.start();
    beat.start();
    w.form->loadFile(path);
    ASSERT_TRUE(test::waitForLoads(*w.form));
    beat.stop();
    user.stop();

    std::printf("[          ] %d ticks, longest gap %lld ms\n", ticks,
                static_cast<long long>(longest));
    RecordProperty("longest_gap_ms", static_cast<int>(longest));
    EXPECT_EQ(step, Step::Done);
    EXPECT_TRUE(busyWhilePreparing);
    EXPECT_TRUE(preparedAgain);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_GT(ticks, 2);
    EXPECT_LE(longest, 150);
    EXPECT_TRUE(w.form->Memo1->toPlainText().startsWith(
        QStringLiteral("PNG %1×%1 → 97×32 (Strecken), Floyd-Steinberg gleichmäßig\n")
            .arg(kLargeSide)))
        << w.form->Memo1->toPlainText().left(80).toStdString();
    EXPECT_EQ(w.form->LastLines.size(), 16);
}

TEST(Background, EscOrAbbrechenDuringTheDecodeChangesNothing) {
    const QString path = QString::fromStdString(largePng());
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "Abbrechen");
        RealWindow w;
        TForm1& form = *w.form;
        form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx"));
        ASSERT_TRUE(test::waitForLoads(form));
        test::typeAtEnd(form, QStringLiteral("\nvon Hand"));
        const test::WindowState before(form);

        bool cancelled = false;
        int messages = 0;
        test::DialogAnswerer user([&](QWidget* top) {
            if (test::acceptMessageBox(top, &messages)) {
                return;
            }
            auto* dialog = qobject_cast<ImportDialog*>(top);
            if (dialog == nullptr || cancelled) {
                return;
            }
            EXPECT_TRUE(dialog->preparing());
            if (escape) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->buttons->button(QDialogButtonBox::Cancel)->click();
            }
            cancelled = true;
        });
        form.loadFile(path);
        ASSERT_TRUE(test::waitForLoads(form));
        user.stop();

        EXPECT_TRUE(cancelled);
        EXPECT_EQ(messages, 0);
        test::expectUnchanged(form, before);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(Background, AnotherFitStopsTheScalingInProgress) {
    const std::string& path = largePng();
    BackgroundScaling scaling(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    const auto finished = [&](const ImportOptions& o) {
        return QTest::qWaitFor([&] { return scaling.done(o) != nullptr; }, 60000);
    };
    ImportOptions contain;
    ImportOptions stretch;
    stretch.fit = Fit::Stretch;
    EXPECT_EQ(scaling.scaled(contain), nullptr);
    EXPECT_EQ(scaling.scaled(stretch), nullptr);
    ASSERT_TRUE(finished(stretch));
    EXPECT_TRUE(scaling.done(stretch)->ok()) << scaling.done(stretch)->error;
    // The first was stopped, not finished; asked for again, it is scaled anew.
    EXPECT_EQ(scaling.done(contain), nullptr);
    EXPECT_EQ(scaling.scaled(contain), nullptr);
    ASSERT_TRUE(finished(contain));
    EXPECT_TRUE(scaling.done(contain)->ok()) << scaling.done(contain)->error;
}

}  // namespace
}  // namespace tamrilo
