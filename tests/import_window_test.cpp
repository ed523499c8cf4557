// Pictures of other kinds in the window: "Bild anpassen" with OK and with "Abbrechen", and
// the dialog itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <cstring>
#include <functional>
#include <string>

#include "CoreAsText.h"
#include "DialogAnswerer.h"
#include "E500Sizes.h"
#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "PreviewImage.h"
#include "Process.h"
#include "WaitForLoads.h"
#include "WindowState.h"
#include "app/ImportDialog.h"
#include "app/QtCanvas.h"
#include "app/Unit1.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "load/Load.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {
namespace {

using test::Bytes;
using test::FakeDialogs;
using test::operator+;

using Shade = std::function<std::uint8_t(int x, int y)>;

// A raw PGM, as netpbm writes it.
std::string writePgm(const std::string& path, int width, int height, const Shade& shade) {
    // With a maximum of 255 each point takes one byte. The line break after 255 is the single
    // separator the format allows, so the points must follow it at once.
    const std::string head =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes data(head.begin(), head.end());
    // Points are stored row by row from the top, so y has to be the outer loop; swapping the loops
    // would scramble every picture that is not constant.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            data.push_back(shade(x, y));
        }
    }
    test::writeFile(path, data);
    return path;
}

// Diagonal steps from blocks 6 points wide and 4 high, one in three dark: (12, 4) gives 2 + 1 = 3
// and is dark, (6, 4) gives 1 + 1 = 2 and is light. The left edge, the bottom row and a dash in
// row 7 from x = 201 to 229 make a mirrored or shifted copy differ.
bool patternDark(int x, int y) {
    return (x / 6 + y / 4) % 3 == 0 || x == 0 || y == 31 || (x > 200 && x < 230 && y == 7);
}

// The same points as a one-bit PCX, loaded the usual way: what an import must give.
struct PcxTwin {
    // Must stand before the form: the form is built with these dialogs and goes on using them, and
    // members are destroyed in reverse order.
    FakeDialogs dialogs;
    TForm1 form{dialogs};
};
// Returned on the heap because the form keeps using the dialogs next to it, so the pair must not
// move. The load has ended when this returns, so callers can read Store and LastLines directly. A
// load that times out is an EXPECT failure, since ASSERT needs a function returning void.
std::unique_ptr<PcxTwin> loadedAsPcx(const std::string& dir, bool inverted) {
    bool dark[kWidth][kHeight]{};
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            // Comparing with != flips the pattern when inverted is true and leaves it alone
            // otherwise: dark and inverted gives false, light and inverted gives true.
            dark[x][y] = patternDark(x, y) != inverted;
        }
    }
    const std::string path = dir + (inverted ? "/umgekehrt.pcx" : "/muster.pcx");
    test::writeFile(path, test::pcxHeader() + test::encodePoints(dark));
    auto twin = std::make_unique<PcxTwin>();
    twin->dialogs.files.push_back(QString::fromStdString(path));
    twin->form.Button1->click();
    EXPECT_TRUE(test::waitForLoads(twin->form));
    return twin;
}

// Compares the whole point array but only the first kPictureBytes of B, so a difference behind the
// picture's bytes does not count, nor does one in other members such as FileName.
bool samePoints(const ImageStore& a, const ImageStore& b) {
    return std::memcmp(a.DPunkt, b.DPunkt, sizeof a.DPunkt) == 0 &&
           std::equal(a.B.begin(), a.B.begin() + kPictureBytes, b.B.begin());
}

// The expected picture, made straight from the file with neither window nor dialog involved. The
// options go into both steps: scaling needs the fit and the turn, rendering the dither, the
// threshold and the like.
ImageStore rendered(const std::string& path, const ImportOptions& options) {
    ImageStore store;
    renderOneBit(scalePictureFile(path, options), options, store);
    return store;
}

// Waits until the dialog's preview is prepared; a large picture on a busy machine takes its time.
bool prepared(const ImportDialog& dialog) {
    // qWaitFor keeps the event loop running while it waits, which a plain sleep would not do. It
    // gives false after 60 seconds, so callers wrap it in ASSERT_TRUE before they look at a
    // result.
    return QTest::qWaitFor([&] { return !dialog.preparing(); }, 60000);
}

TEST(WindowImport, OkLoadsThePictureAsOneUndoStepAndKeepsTheChoices) {
    const std::string dir = test::scratchDir("import-ok");
    // Exactly the screen's size and pure black and white, so neither fitting nor dithering has
    // anything to change. That is why even an Atkinson import can be held against the PCX twin
    // point by point.
    const std::string path = writePgm(dir + "/muster.pgm", kWidth, kHeight, [](int x, int y) {
        return static_cast<std::uint8_t>(patternDark(x, y) ? 0 : 255);
    });
    const auto plain = loadedAsPcx(dir, false);
    const auto inverted = loadedAsPcx(dir, true);

    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Ends with a line break, so the loaded text starts on a line of its own and
    // text.mid(typed.size()) below is exactly what the load added.
    const QString typed = QStringLiteral("Notiz von Hand\n");
    form.Memo1->setPlainText(typed);

    ImportOptions atkinson;
    atkinson.dither = Dither::Atkinson;
    dialogs.files.push_back(QString::fromStdString(path));
    // Queued answers stand for OK with these options; std::nullopt stands for "Abbrechen". The
    // answer has to be queued before the click that opens the dialog.
    dialogs.adjustments.push_back(atkinson);
    // Taken after the window is exposed and before the click, so that a higher count later can be
    // put down to the load.
    const int paints = form.PaintBox1->paintCount();
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));

    ASSERT_EQ(dialogs.count("adjustPicture"), 1);
    EXPECT_EQ(dialogs.calls.back().text, QString::fromStdString(path));
    EXPECT_TRUE(dialogs.calls.back().parentVisible);
    ASSERT_TRUE(dialogs.offered);
    EXPECT_EQ(dialogs.offered->fit, Fit::Contain);  // what a first import starts from
    EXPECT_EQ(dialogs.offered->dither, Dither::EvenDiffusion);
    EXPECT_EQ(dialogs.offered->threshold, 128);
    EXPECT_FALSE(dialogs.offered->invert);
    EXPECT_EQ(dialogs.count("error") + dialogs.count("warning"), 0);

    // The picture enters the store as its one-bit PCX twin does, and the preview shows it.
    EXPECT_TRUE(samePoints(form.Store, plain->form.Store));
    EXPECT_EQ(form.Store.FileName, path);
    EXPECT_GT(form.PaintBox1->paintCount(), paints);
    EXPECT_EQ(test::shown(form.PaintBox1), test::painted(plain->form.Store));

    // The report line, then the PCX twin's sixteen lines.
    const QString text = form.Memo1->toPlainText();
    ASSERT_TRUE(text.startsWith(typed));
    const QStringList added = text.mid(typed.size()).split(QLatin1Char('\n'));
    // One report line and sixteen program lines. Empty parts are kept by this split, so 17 also
    // shows that the added text has no line break at its end.
    ASSERT_EQ(added.size(), 17);
    // Scaling with Fit::Contain alone is enough here, because atkinson changes only the dither and
    // leaves the fit at its default.
    const std::string report = importReport(scalePictureFile(path, Fit::Contain), atkinson);
    EXPECT_EQ(added[0].toStdString(), report);
    EXPECT_TRUE(added[0].startsWith(QStringLiteral("PGM 240×32"))) << report;
    EXPECT_EQ(added.mid(1), plain->form.LastLines);
    EXPECT_EQ(form.LastLines, plain->form.LastLines);

    // One Undo takes the whole load back.
    form.Memo1->undo();
    EXPECT_EQ(form.Memo1->toPlainText(), typed);
    form.Memo1->redo();
    EXPECT_EQ(form.Memo1->toPlainText(), text);

    // The next import starts from the choices confirmed last.
    ImportOptions invert = atkinson;
    invert.invert = true;
    dialogs.files.push_back(QString::fromStdString(path));
    dialogs.adjustments.push_back(invert);
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    ASSERT_TRUE(dialogs.offered);
    // "offered" is what the dialog was opened with, not what it answered. So this second import
    // shows Atkinson from the first one while invert is still false; the inversion confirmed here
    // appears only when the picture is opened once more below.
    EXPECT_EQ(dialogs.offered->dither, Dither::Atkinson);
    EXPECT_FALSE(dialogs.offered->invert);
    EXPECT_TRUE(samePoints(form.Store, inverted->form.Store));
    EXPECT_EQ(form.LastLines, inverted->form.LastLines);
    // The typed line and two blocks of a report with sixteen lines make 35. The second load starts
    // a new line itself, as the first block ended without a line break.
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 1 + 17 + 17);
    ASSERT_TRUE(test::openWithButton(form, dialogs, QString::fromStdString(path)));
    EXPECT_TRUE(dialogs.offered->invert);

    // A new window (a new run) starts from the defaults again.
    FakeDialogs fresh;
    // The last choices belong to the form and not to the process, so a second form beside the
    // first one sees none of them.
    TForm1 next(fresh);
    fresh.files.push_back(QString::fromStdString(path));
    next.Button1->click();
    ASSERT_TRUE(test::waitForLoads(next));
    ASSERT_TRUE(fresh.offered);
    EXPECT_EQ(fresh.offered->dither, Dither::EvenDiffusion);
    EXPECT_FALSE(fresh.offered->invert);
}

TEST(WindowImport, AllColumnsGiveTheReportLineAndFortyLines) {
    const std::string dir = test::scratchDir("import-full");
    const std::string path = writePgm(dir + "/muster.pgm", kWidth, kHeight, [](int x, int y) {
        return static_cast<std::uint8_t>(patternDark(x, y) ? 0 : 255);
    });
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.AlleSpalten->action()->trigger();
    // No adjustment is queued here, yet the picture loads with the options that were offered; the
    // comparison with the rendered defaults below rests on that.
    ASSERT_TRUE(test::openWithButton(form, dialogs, QString::fromStdString(path)));

    const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 41);
    const ImportOptions defaults;
    EXPECT_EQ(lines[0].toStdString(),
              importReport(scalePictureFile(path, Fit::Contain), defaults) + ", alle 240 Spalten");
    const std::vector<std::string> forty = gprintLinesFullWidth(rendered(path, defaults));
    ASSERT_EQ(form.LastLines.size(), 40);
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(lines[1 + n].toStdString(), forty[n]);
        // LastLines holds the program lines without the report, hence n here against 1 + n in the
        // memo.
        EXPECT_EQ(form.LastLines[n], lines[1 + n]);
    }
}

// A picture kept whole, and one kept reduced, whose copy the switch fits anew.
TEST(WindowImport, AFormSwitchFitsTheImportedPictureAnewAsOneUndoStep) {
    const std::string dir = test::scratchDir("import-refit");
    for (const auto& [width, height] : {std::pair(640, 480), std::pair(2500, 1300)}) {
        const std::string size = std::to_string(width) + "×" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::string path = writePgm(dir + "/foto.pgm", width, height, [](int x, int y) {
            return static_cast<std::uint8_t>((x / 40 + y / 40) % 2 == 0 ? 0 : 255);
        });
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        ASSERT_TRUE(test::openWithButton(form, dialogs, QString::fromStdString(path)));
        // The bytes are read once and each fresh load below starts from them, so the window's
        // result is compared with one that has no earlier fit behind it.
        const std::vector<std::uint8_t> file =
            readPictureFile(path, needsImport, kMaxImportBytes).bytes;
        const auto fresh = [&](bool full) {
            OutputForm f;
            f.fullWidth = full;
            return loadBytes(file, ImportOptions{}, ImageStore{}, f);
        };
        EXPECT_TRUE(samePoints(form.Store, fresh(false).picture));
        // Kept as the mark for what the switch appends, and as the exact text that Undo must bring
        // back.
        const QString sixteen = form.Memo1->toPlainText();
        const QString head = QString::fromStdString("PGM " + size + " → ");
        EXPECT_TRUE(sixteen.startsWith(head)) << sixteen.left(60).toStdString();

        form.AlleSpalten->action()->trigger();
        EXPECT_TRUE(samePoints(form.Store, fresh(true).picture));
        // The first block has no line break at its end, so the appended text begins with one.
        // Skipping empty parts drops the empty piece in front of it, which leaves the report and
        // forty lines.
        const QStringList added = form.Memo1->toPlainText()
                                      .mid(sixteen.size())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(added.size(), 41);
        EXPECT_TRUE(added[0].startsWith(head + QStringLiteral("240×32")));
        EXPECT_TRUE(added[0].endsWith(QStringLiteral(", alle 240 Spalten")));
        // Undo takes the switch back in one step, picture and text.
        form.Memo1->undo();
        EXPECT_EQ(form.Memo1->toPlainText(), sixteen);
        EXPECT_TRUE(samePoints(form.Store, fresh(false).picture));
    }
}

TEST(WindowImport, CancelOrAPictureThatCannotBeDecodedChangesNothing) {
    const std::string dir = test::scratchDir("import-nothing");
    // The shade runs past 255 in the right-hand columns and wraps: at (63, 15) it is 252 + 15 =
    // 267, stored as 11. Any decodable picture would do here, as its points are not compared.
    const std::string picture =
        writePgm(dir + "/bild.pgm", 64, 16, [](int x, int y) { return std::uint8_t(x * 4 + y); });
    const std::string broken = dir + "/kaputt.png";
    // The eight bytes of the PNG signature get the file taken for a picture, so the dialog opens.
    // The 300 filler bytes hold no valid chunk, so decoding must fail afterwards.
    test::writeFile(broken,
                    test::bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + Bytes(300, 0x41));
    struct Row {
        const char* name;
        std::string path;
        bool errors;  // the user is told that the picture cannot be decoded
    };
    // The dialog comes up at once, before the picture is decoded: for the broken file too.
    const Row rows[] = {
        {"Abbrechen", picture, false},
        {"not decodable", broken, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // A picture is loaded first so that there is something to lose: an empty window could not
        // show that points, lines and text survive.
        ASSERT_TRUE(
            test::openWithButton(form, dialogs, QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx")));
        test::typeAtEnd(form, QStringLiteral("\nvon Hand: ÄÖÜß\n"));
        // The snapshot comes after the load and the typing and before the click. Clearing the
        // calls at the same point makes the counts below cover the import alone.
        const test::WindowState before(form);
        const int paints = form.PaintBox1->paintCount();
        dialogs.calls.clear();

        ImportOptions chosen;
        chosen.dither = Dither::Threshold;
        dialogs.files.push_back(QString::fromStdString(row.path));
        // Both rows cancel. For the broken file the error is still expected, so the count of
        // errors depends on the decoding and not on the button.
        dialogs.adjustments.push_back(std::nullopt);
        form.Button1->click();
        ASSERT_TRUE(test::waitForLoads(form));

        EXPECT_EQ(dialogs.count("adjustPicture"), 1);
        EXPECT_EQ(form.PaintBox1->paintCount(), paints);  // before the check's own grab paints
        test::expectUnchanged(form, before);
        EXPECT_EQ(dialogs.count("warning"), 0);
        ASSERT_EQ(dialogs.count("error"), row.errors ? 1 : 0);
        if (row.errors) {
            // A reference into the list of recorded calls, so it must be read before another
            // dialog adds to that list. The error is the last call recorded.
            const QString& text = dialogs.calls.back().text;
            EXPECT_TRUE(text.contains(QString::fromStdString(row.path))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("PNG"))) << text.toStdString();
        }
        // Nothing of the cancelled choices is kept either.
        ASSERT_TRUE(test::openWithButton(form, dialogs, QString::fromStdString(picture)));
        ASSERT_TRUE(dialogs.offered);
        EXPECT_EQ(dialogs.offered->dither, Dither::EvenDiffusion);
    }
}

TEST(ImportDialog, OffersTheChoicesAndRendersThemLive) {
    const std::string dir = test::scratchDir("import-dialog");
    // Narrower than the sixteen lines' columns, light to dark from the left: "Einpassen" leaves
    // light margins, "Strecken" does not, and every rendering looks different.
    const std::string path = writePgm(dir + "/verlauf.pgm", 60, 32, [](int x, int y) {
        // At the top the shade falls from 255 at x = 0 to 0 at x = 59. Adding y tilts it, and the
        // remainder wraps the far corner: at (59, 31) it is 255 - 286 % 256 = 225, light again.
        return static_cast<std::uint8_t>(255 - (x * 255 / 59 + y) % 256);
    });
    BackgroundScaling picture(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    ImportDialog dialog(picture, ImportOptions{});
    QPushButton* ok = dialog.buttons->button(QDialogButtonBox::Ok);

    // It is there before the picture is decoded, and says so; OK takes a press meanwhile.
    EXPECT_TRUE(dialog.preparing());
    EXPECT_TRUE(ok->isEnabled());
    // A blank screen would look like a finished but empty result, so the preview must differ from
    // one while it waits.
    EXPECT_NE(test::shown(dialog.preview), test::painted(ImageStore{}));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(prepared(dialog));
    EXPECT_TRUE(ok->isEnabled());

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bild anpassen"));
    const auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int n = 0; n < box->count(); ++n) {
            texts << box->itemText(n);
        }
        return texts;
    };
    // The order is part of the contract: the steps below, and other tests here, choose entries by
    // index, so 2 has to stay "Strecken" and 3 "Unverändert". The same goes for the dither box.
    EXPECT_EQ(items(dialog.fitBox),
              (QStringList{"Einpassen", "Füllen", "Strecken", "Unverändert"}));
    EXPECT_EQ(items(dialog.ditherBox),
              (QStringList{"Floyd-Steinberg", "Atkinson", "Raster (Bayer 8×8)", "Schwelle",
                           "Floyd-Steinberg gleichmäßig", "Optimiert"}));
    EXPECT_EQ(dialog.thresholdSlider->minimum(), 0);
    EXPECT_EQ(dialog.thresholdSlider->maximum(), 255);
    EXPECT_EQ(dialog.thresholdSlider->value(), 128);
    EXPECT_FALSE(dialog.invertBox->isChecked());
    EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Cancel)->text(),
              QStringLiteral("Abbrechen"));
    EXPECT_EQ(dialog.preview->size(), QSize(kPreviewWidth, kPreviewHeight));
    EXPECT_TRUE(dialog.source->text().contains(QStringLiteral("PGM 60 × 32")))
        << dialog.source->text().toStdString();

    // Each change renders at once what OK would load, and the preview shows it.
    struct Step {
        const char* name;
        std::function<void()> change;
        ImportOptions expected;
        bool prepares = false;  // a fit not scaled before: it is prepared first
    };
    ImportOptions o;
    // Edits the shared o and returns a copy. The entries of a braced list are evaluated in order,
    // so each step's expectation contains all edits before it: "Schwelle 60" expects Stretch,
    // Threshold and 60 together. Moving or removing a step changes what the later ones expect.
    const auto with = [&](auto edit) {
        edit(o);
        return o;
    };
    // Only a combination of fit, rotation and mirror not seen before has to be prepared. "Strecken
    // again" and "Zurücksetzen" return to ones already scaled, and dither, tone, brightness and
    // the like work on the scaled picture, so they are ready at once.
    const Step steps[] = {
        {"as offered", [] {}, o},
        {"Atkinson", [&] { dialog.ditherBox->setCurrentIndex(1); },
         with([](ImportOptions& x) { x.dither = Dither::Atkinson; })},
        {"Strecken", [&] { dialog.fitBox->setCurrentIndex(2); },
         with([](ImportOptions& x) { x.fit = Fit::Stretch; }), true},
        {"Raster", [&] { dialog.ditherBox->setCurrentIndex(2); },
         with([](ImportOptions& x) { x.dither = Dither::Ordered; })},
        {"Schwelle", [&] { dialog.ditherBox->setCurrentIndex(3); },
         with([](ImportOptions& x) { x.dither = Dither::Threshold; })},
        {"Schwelle 60", [&] { dialog.thresholdSlider->setValue(60); },
         with([](ImportOptions& x) { x.threshold = 60; })},
        {"Schwelle 200 getippt", [&] { dialog.thresholdBox->setValue(200); },
         with([](ImportOptions& x) { x.threshold = 200; })},
        {"Umkehren", [&] { dialog.invertBox->click(); },
         with([](ImportOptions& x) { x.invert = true; })},
        {"Unverändert", [&] { dialog.fitBox->setCurrentIndex(3); },
         with([](ImportOptions& x) { x.fit = Fit::None; }), true},
        {"Füllen", [&] { dialog.fitBox->setCurrentIndex(1); },
         with([](ImportOptions& x) { x.fit = Fit::Cover; }), true},
        {"Strecken again", [&] { dialog.fitBox->setCurrentIndex(2); },
         with([](ImportOptions& x) { x.fit = Fit::Stretch; })},
        // The tone matters to the diffusions; the threshold always takes the sRGB values.
        {"Floyd-Steinberg", [&] { dialog.ditherBox->setCurrentIndex(0); },
         with([](ImportOptions& x) { x.dither = Dither::FloydSteinberg; })},
        {"sRGB-Werte", [&] { dialog.toneBox->setCurrentIndex(1); },
         with([](ImportOptions& x) { x.tone = Tone::Srgb; })},
        {"Helligkeit 30", [&] { dialog.brightnessSlider->setValue(30); },
         with([](ImportOptions& x) { x.brightness = 30; })},
        {"Kontrast -40 getippt", [&] { dialog.contrastBox->setValue(-40); },
         with([](ImportOptions& x) { x.contrast = -40; })},
        {"Tonwerte automatisch", [&] { dialog.autoLevelsBox->click(); },
         with([](ImportOptions& x) { x.autoLevels = true; })},
        {"Rechts drehen", [&] { dialog.rotateRightButton->click(); },
         with([](ImportOptions& x) { x.rotation = Rotation::Right; }), true},
        {"Waagrecht spiegeln", [&] { dialog.flipHorizontalButton->click(); },
         with([](ImportOptions& x) { x.flipHorizontal = true; }), true},
        {"Links drehen", [&] { dialog.rotateLeftButton->click(); },
         with([](ImportOptions& x) { x.rotation = Rotation::None; }), true},
        {"Zurücksetzen", [&] { dialog.resetButton->click(); },
         with([](ImportOptions& x) { x = ImportOptions{}; })},
    };
    // Starts empty, so the first step also shows that the offered choices give a picture that is
    // not blank.
    ImageStore previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Read directly after the change, before any wait can run the event loop and let the
        // preparation finish.
        EXPECT_EQ(dialog.preparing(), step.prepares);
        EXPECT_TRUE(ok->isEnabled());
        ASSERT_TRUE(prepared(dialog));
        // Shift and zoom are left out here, since no step touches them except by the reset; the
        // dragging test compares them.
        const ImportOptions got = dialog.options();
        EXPECT_EQ(got.fit, step.expected.fit);
        EXPECT_EQ(got.dither, step.expected.dither);
        EXPECT_EQ(got.threshold, step.expected.threshold);
        EXPECT_EQ(got.invert, step.expected.invert);
        EXPECT_EQ(got.tone, step.expected.tone);
        EXPECT_EQ(got.brightness, step.expected.brightness);
        EXPECT_EQ(got.contrast, step.expected.contrast);
        EXPECT_EQ(got.autoLevels, step.expected.autoLevels);
        EXPECT_EQ(got.rotation, step.expected.rotation);
        EXPECT_EQ(got.flipHorizontal, step.expected.flipHorizontal);
        EXPECT_EQ(got.flipVertical, step.expected.flipVertical);
        // Scaled anew from the file for each step, so a stale fit or turn left in the dialog would
        // show as a difference.
        const ImageStore expected = rendered(path, step.expected);
        EXPECT_TRUE(samePoints(dialog.result(), expected));
        EXPECT_FALSE(samePoints(dialog.result(), previous));  // every change shows
        EXPECT_EQ(test::shown(dialog.preview), test::painted(expected));
        EXPECT_EQ(dialog.report->text().toStdString(),
                  importReport(scalePictureFile(path, step.expected), step.expected));
        previous = dialog.result();
    }
    // Every control shows the defaults again, the number boxes too.
    EXPECT_EQ(dialog.thresholdBox->value(), 128);
    EXPECT_EQ(dialog.brightnessBox->value(), 0);
    EXPECT_EQ(dialog.contrastBox->value(), 0);
    EXPECT_FALSE(dialog.flipHorizontalButton->isChecked());
}

TEST(ImportDialog, EnterWhileThePreviewIsPreparedActsOnceItIsReady) {
    const std::string dir = test::scratchDir("import-enter");
    // Large enough that a new fit takes a moment to scale.
    const std::string path = writePgm(dir + "/gross.pgm", 2400, 1600, [](int x, int y) {
        return static_cast<std::uint8_t>((x / 40 + y / 40) % 2 * 255);
    });
    BackgroundScaling picture(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    ImportDialog dialog(picture, ImportOptions{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.preparing(); }, 60000));
    dialog.fitBox->setCurrentIndex(2);  // "Strecken", scaled anew
    // The case under test exists only while the scaling runs. Were it already done, Enter would
    // close the dialog at once and the checks below would mean nothing.
    ASSERT_TRUE(dialog.preparing());
    QTest::keyClick(&dialog, Qt::Key_Return);
    // The key press is handled before keyClick returns, so the dialog must by now have remembered
    // the wish and still be open, with a note in the report line.
    EXPECT_TRUE(dialog.acceptsWhenReady());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.report->text().indexOf(QStringLiteral("OK wirkt")), -1);
    // The qualified call is needed: ImportDialog has its own result(), which gives the picture and
    // hides the dialog code of QDialog.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.QDialog::result(), static_cast<int>(QDialog::Accepted), 60000);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.options().fit, Fit::Stretch);
    EXPECT_TRUE(samePoints(dialog.result(), rendered(path, dialog.options())));
}

TEST(ImportDialog, AChoiceThatCannotBeMadeIsNamedWithinTheDialogsWidth) {
    // A JPEG whose header claims 20000 × 12000 points: reduced while it is read it can be
    // fitted, but "Unverändert" needs every point.
    const std::string dir = test::scratchDir("import-refused");
    const test::ProcessResult made =
        test::runProcess({TAMRILO_TEST_DATA "/../import/make-pictures.py", dir});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string grey = test::readText(dir + "/near-grey.jpg");
    Bytes jpeg(grey.begin(), grey.end());
    // Walks the JPEG's segments, starting behind the two-byte start marker. At k stand 0xFF and
    // the marker, then a two-byte length, then the data; in a frame header the height is at k + 5
    // and the width at k + 7. The bound keeps all these reads and the four written bytes inside
    // the file.
    for (std::size_t k = 2; k + 9 < jpeg.size();) {
        const int marker = jpeg[k + 1];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            const Bytes size = {0x2E, 0xE0, 0x4E, 0x20};  // height 12000, width 20000
            std::copy(size.begin(), size.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(k + 5));
            break;
        }
        // The length is stored high byte first and counts its own two bytes but not the marker's,
        // hence the extra 2: a segment of length 16 at k = 2 leads to k = 20.
        k += 2 + (jpeg[k + 2] << 8 | jpeg[k + 3]);
    }
    const std::string path = dir + "/gross.jpg";
    test::writeFile(path, jpeg);

    BackgroundScaling picture(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    ImportDialog dialog(picture, ImportOptions{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(prepared(dialog));
    // Gives the layout time to settle after the report has appeared, so that the width taken next
    // is the final one.
    QTest::qWait(50);
    const int width = dialog.width();
    dialog.fitBox->setCurrentIndex(3);
    ASSERT_TRUE(prepared(dialog));
    QTest::qWait(50);
    const QString refusal = dialog.report->text();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("„Unverändert“ geht bei diesem Bild nicht: ")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("20000 × 12000")));
    EXPECT_FALSE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(dialog.report->wordWrap());
    // The refusal is a long sentence. It may make the label taller, as the next check demands, but
    // must not push the dialog wider.
    EXPECT_EQ(dialog.width(), width);
    EXPECT_GT(dialog.report->height(), dialog.report->fontMetrics().height());  // wrapped
}

// The real dialog through the window, answered by a timer as a user would.

TEST(ImportDialog, DraggingArrowsAndTheWheelMoveAndEnlargeThePicture) {
    const std::string dir = test::scratchDir("import-move");
    const std::string path = writePgm(dir + "/kreis.pgm", 40, 20, [](int x, int y) {
        // An ellipse about the centre: dark up to 17 points sideways (289 < 300) and 8 up or down
        // (4 * 64 = 256), so light points remain around it and a move by one point shows.
        return static_cast<std::uint8_t>((x - 20) * (x - 20) + 4 * (y - 10) * (y - 10) < 300 ? 0
                                                                                             : 255);
    });
    BackgroundScaling picture(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    ImportDialog dialog(picture, ImportOptions{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(prepared(dialog));
    // Checks the numbers and then the picture: the numbers alone would pass if the options changed
    // but the preview were not rendered again.
    const auto shows = [&](int dx, int dy, int zoom) {
        const ImportOptions got = dialog.options();
        EXPECT_EQ(got.shiftX, dx);
        EXPECT_EQ(got.shiftY, dy);
        EXPECT_EQ(got.zoom, zoom);
        const ImageStore expected = rendered(path, got);
        EXPECT_TRUE(samePoints(dialog.result(), expected));
        EXPECT_EQ(test::shown(dialog.preview), test::painted(expected));
    };
    const QImage centred = test::shown(dialog.preview);

    // A drag of 30 by 6 pixels is 10 by 2 screen points: the picture follows the mouse.
    QTest::mousePress(dialog.preview, Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseMove(dialog.preview, QPoint(330, 46));
    QTest::mouseRelease(dialog.preview, Qt::LeftButton, {}, QPoint(330, 46));
    ASSERT_TRUE(prepared(dialog));
    shows(10, 2, 100);
    EXPECT_NE(test::shown(dialog.preview), centred);

    // Arrow keys move by one point, with Shift by eight.
    QTest::keyClick(dialog.preview, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(dialog.preview, Qt::Key_Up);
    ASSERT_TRUE(prepared(dialog));
    // From (10, 2), Shift with Left takes 8 off x and Up takes 1 off y, which gives (2, 1).
    shows(2, 1, 100);

    // A notch of the wheel enlarges by ten per cent.
    QWheelEvent wheel(QPointF(100, 40), dialog.preview->mapToGlobal(QPointF(100, 40)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.preview, &wheel);
    ASSERT_TRUE(prepared(dialog));
    shows(2, 1, 120);

    // "Zurücksetzen" centres it again at its own size.
    dialog.resetButton->click();
    ASSERT_TRUE(prepared(dialog));
    shows(0, 0, 100);
    EXPECT_EQ(test::shown(dialog.preview), centred);
}

// The real dialog through the window, answered by a timer as a user would.
TEST(ImportDialog, RealDialogWithOkAndAbbrechen) {
    const std::string dir = test::scratchDir("import-real");
    const std::string path = writePgm(dir + "/verlauf.pgm", 240, 32, [](int x, int) {
        return static_cast<std::uint8_t>(x * 255 / 239);
    });
    QtDialogs dialogs;
    bool cancel = false;
    int seen = 0;
    // The info message at start-up needs answering too.
    test::DialogAnswerer info([](QWidget* top) { test::acceptMessageBox(top); });
    TForm1 form(dialogs);
    info.stop();
    form.show();
    // Holds cancel and seen by reference, so setting cancel later changes what this same answerer
    // presses. It leaves other widgets alone, and a dialog still preparing is left for a later
    // call, so each import is answered once, with its picture ready.
    test::DialogAnswerer user([&](QWidget* top) {
        auto* dialog = qobject_cast<ImportDialog*>(top);
        if (dialog == nullptr || dialog->preparing()) {
            return;
        }
        ++seen;
        EXPECT_TRUE(dialog->isModal());
        dialog->ditherBox->setCurrentIndex(3);  // Schwelle
        dialog->buttons->button(cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
    form.loadFile(QString::fromStdString(path));
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(seen, 1);
    ImportOptions threshold;
    threshold.dither = Dither::Threshold;
    EXPECT_TRUE(samePoints(form.Store, rendered(path, threshold)));
    const QString text = form.Memo1->toPlainText();
    // The line break at the end makes sure that the report is a complete line, with nothing
    // appended to it.
    EXPECT_TRUE(text.startsWith(QString::fromStdString(
        importReport(scalePictureFile(path, Fit::Contain), threshold) + "\n")));
    EXPECT_EQ(form.ImportChoices.dither, Dither::Threshold);

    cancel = true;
    // A copy taken before the second load, since form.Store itself is what the comparison at the
    // end reads.
    const ImageStore store = form.Store;
    form.loadFile(QString::fromStdString(path));
    ASSERT_TRUE(test::waitForLoads(form));
    user.stop();
    // Without this count the last two checks would also pass if the second dialog had never
    // opened.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(form.Memo1->toPlainText(), text);
    EXPECT_TRUE(samePoints(form.Store, store));
}

}  // namespace
}  // namespace tamrilo
