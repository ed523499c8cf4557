// The window on a screen too small for it: it takes the room the screen leaves and scrolls
// its unchanged form, so that every control can be reached. The suite runs once more at
// scale factor 2, where the offscreen screen is too small for the window.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "app/ImportDialog.h"
#include "app/ScrollToFit.h"
#include "app/Unit1.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

TEST(Scrolling, TheSizeForTheRoomLeft) {
    struct Row {
        const char* what;
        QSize room;
        QSize size;
        bool horizontal, vertical;
    };
    const Row rows[] = {
        {"room enough", {800, 600}, {747, 507}, false, false},
        {"room just enough", {747, 507}, {747, 507}, false, false},
        {"too narrow", {700, 600}, {700, 522}, true, false},
        {"too narrow, and the bar takes the height", {700, 515}, {700, 515}, true, true},
        {"too low", {800, 400}, {762, 400}, false, true},
        {"too low, and the bar takes the width", {750, 400}, {750, 400}, true, true},
        {"scale 2 on 1280 x 800", {640, 380}, {640, 380}, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ScrollFit fit = scrollFit(QSize(747, 507), r.room, 15);
        EXPECT_EQ(fit.size, r.size);
        EXPECT_EQ(fit.horizontal, r.horizontal);
        EXPECT_EQ(fit.vertical, r.vertical);
        EXPECT_LE(fit.size.width(), std::max(r.room.width(), 747));
        EXPECT_LE(fit.size.height(), std::max(r.room.height(), 507));
    }
}

// The part of the window that shows the form: all of it but the scroll bars.
QRect view(const TForm1& form, const QList<QScrollBar*>& bars) {
    QRect r = form.rect();
    for (const QScrollBar* b : bars) {
        if (b->isVisible()) {
            if (b->orientation() == Qt::Horizontal) {
                r.setBottom(b->geometry().top() - 1);
            } else {
                r.setRight(b->geometry().left() - 1);
            }
        }
    }
    return r;
}

// The positions a user may drag a bar to, half a page apart, the last one included.
QList<int> positions(const QScrollBar* b) {
    QList<int> at;
    for (int v = 0; v < b->maximum(); v += std::max(1, b->pageStep() / 2)) {
        at << v;
    }
    return at << b->maximum();
}

QScrollBar* bar(const QList<QScrollBar*>& bars, Qt::Orientation o) {
    for (QScrollBar* b : bars) {
        if (b->orientation() == o) {
            return b;
        }
    }
    return nullptr;
}

TEST(Scrolling, EveryControlIsReachedOnAScreenTooSmall) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    const QList<QScrollBar*> bars = form.findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly);
    const QSize designed(TForm1::kClientWidth, TForm1::kClientHeight);
    if (area.width() >= designed.width() && area.height() >= designed.height()) {
        // Where the window fits, nothing changes.
        EXPECT_EQ(form.size(), designed);
        EXPECT_TRUE(bars.isEmpty());
        EXPECT_EQ(form.Button2->geometry(), QRect(676, 5, 65, 28));
        return;
    }
    EXPECT_TRUE(area.contains(form.frameGeometry())) << area.width() << "x" << area.height();
    QScrollBar* across = bar(bars, Qt::Horizontal);
    QScrollBar* down = bar(bars, Qt::Vertical);
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(across->focusPolicy() & Qt::TabFocus);

    // The components keep their places relative to the form, wherever it is scrolled to.
    const QPoint origin = form.Button1->pos() - QPoint(4, 5);
    const QRect shown = view(form, bars);
    struct Control {
        QWidget* widget;
        const char* name;
        QRect designed;
    };
    const Control controls[] = {
        {form.Button1, "Grafik Laden", {4, 5, 121, 28}},
        {form.Button2, "Info", {676, 5, 65, 28}},
        {form.Button3, "Kopieren", {136, 5, 85, 28}},
        {form.PaintBox1, "preview", {24, 72, 721, 97}},
        {form.Label11, "240", {727, 47, 20, 12}},
        {form.Memo1, "text area", {0, 178, 749, 329}},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->geometry().translated(-origin), c.designed) << c.name;
    }

    // Each control's centre, scrolled to with the bars, lies in the view and on the screen,
    // and a click there reaches it.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        bool reached = false;
        for (const int h : positions(across)) {
            for (const int v : positions(down)) {
                across->setValue(h);
                down->setValue(v);
                const QPoint centre = c.widget->geometry().center();
                QWidget* hit = form.childAt(centre);
                reached = shown.contains(centre) && hit != nullptr &&
                          (hit == c.widget || c.widget->isAncestorOf(hit));
                if (reached) {
                    break;
                }
            }
            if (reached) {
                break;
            }
        }
        ASSERT_TRUE(reached);
        const QPoint centre = c.widget->geometry().center();
        EXPECT_TRUE(area.contains(form.mapToGlobal(centre)));
        const int infos = dialogs.count("information");
        if (c.widget == form.Button2) {
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, centre);
            EXPECT_EQ(dialogs.count("information"), infos + 1);
        }
    }

    // Tab brings each control it reaches into view.
    across->setValue(0);
    down->setValue(0);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo1->setFocus();
    for (QPushButton* b : {form.Button1, form.Button2, form.Button3}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), b);
        EXPECT_TRUE(shown.contains(b->geometry())) << b->objectName().toStdString();
    }

    // The wheel scrolls the form where no control takes it (a wheel over a button or the
    // preview goes on to the window).
    down->setValue(0);
    QWheelEvent wheel(QPointF(10, 10), form.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &wheel);
    EXPECT_GT(down->value(), 0);
}

TEST(Scrolling, TheImportDialogKeepsItsButtonsOnTheScreen) {
    const std::string path = test::scratchDir("scroll-dialog") + "/grau.pgm";
    const std::string head = "P5\n240 32\n255\n";
    test::Bytes pgm(head.size() + 240 * 32, 100);  // all mid-grey
    std::copy(head.begin(), head.end(), pgm.begin());
    test::writeFile(path, pgm);
    BackgroundScaling picture(path, pgm);
    ImportDialog dialog(picture, ImportOptions{});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.preparing(); }, 60000));

    const QRect area = dialog.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
    for (QDialogButtonBox::StandardButton which :
         {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        QPushButton* b = dialog.buttons->button(which);
        EXPECT_TRUE(area.contains(b->mapToGlobal(b->rect().center()))) << b->text().toStdString();
    }
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("scroll"));
    ASSERT_NE(scroll, nullptr);
    const QSize content = scroll->widget()->size();
    if (content.width() < area.width() && content.height() + 100 < area.height()) {
        // Where it fits, all of it shows.
        EXPECT_EQ(scroll->size(), content);
        return;
    }
    // The preview, scrolled to, shows in the dialog.
    scroll->ensureWidgetVisible(dialog.preview);
    const QPoint centre =
        dialog.preview->mapTo(scroll->viewport(), dialog.preview->rect().center());
    EXPECT_TRUE(scroll->viewport()->rect().contains(centre));
}

}  // namespace
}  // namespace tamrilo
