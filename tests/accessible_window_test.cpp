// What a screen reader hears: every control of the window and of its dialogs, the text area,
// the preview and every entry of the context menus has a name, at every opening of a menu.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>

#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "WaitForLoads.h"
#include "app/ImportDialog.h"
#include "app/MemoMenu.h"
#include "app/SendDialog.h"
#include "app/Unit1.h"
#include "image/PcxFile.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

bool isControl(const QWidget* w) {
    // Scroll bars are the text area's and the scroll area's own parts.
    return (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w)) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QProgressBar*>(w) || dynamic_cast<const TPaintBox*>(w);
}

// An object without an accessible interface gives an empty name, as does one named only with
// spaces, so both count as unnamed.
QString nameOf(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name).trimmed() : QString();
}

// The controls in `top` that a screen reader would say nothing for.
QStringList unnamed(QWidget& top) {
    QStringList out;
    // The search goes through all levels below `top`, hidden widgets included, but not `top`
    // itself.
    QList<QWidget*> all = top.findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (isControl(w) && nameOf(w).isEmpty()) {
            // Class and object name go into the list, so a failed comparison with the empty list
            // shows which control it was.
            out << QString::fromLatin1(w->metaObject()->className()) + ' ' + w->objectName();
        }
    }
    return out;
}

// Collects the texts of entries without an accessible name, pairing the n-th accessible child with
// the n-th action.
QStringList unnamedEntries(QMenu& menu) {
    QStringList out;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&menu);
    if (a == nullptr) {
        // A list that is not empty makes the caller's comparison fail; an empty one would pass as
        // a menu with all its names.
        return {QStringLiteral("kein Menü")};
    }
    const QList<QAction*> actions = menu.actions();
    // Separators are children as well, so both counts must agree for the pairing by index to hold.
    EXPECT_EQ(a->childCount(), actions.size());
    for (int n = 0; n < a->childCount(); ++n) {
        if (!actions[n]->isSeparator() &&
            a->child(n)->text(QAccessible::Name).trimmed().isEmpty()) {
            out << actions[n]->text();
        }
    }
    return out;
}

// Checks the main window first, then the send dialog and the import dialog, each while it exists.
// The unnamed lists are compared with an empty one, so a failure prints the controls concerned.
TEST(Accessible, EveryControlOfTheWindowAndItsDialogsHasAName) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(unnamed(form), QStringList());
    // Checked on their own as well, so the test does not rest on isControl recognizing these two.
    EXPECT_FALSE(nameOf(form.Memo1).isEmpty());
    EXPECT_FALSE(nameOf(form.PaintBox1).isEmpty());

    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    form.Send->action()->trigger();
    SendDialog* send = form.Send->dialog();
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(unnamed(*send), QStringList());
    delete send;

    const std::string dir = test::scratchDir("accessible");
    const std::string path = dir + "/grau.pgm";
    // A binary PGM of 240 x 32 points, one byte each: 7680 bytes of 0x80, a middle grey of 128 out
    // of 255.
    std::string pgm = "P5\n240 32\n255\n" + std::string(240 * 32, '\x80');
    test::writeFile(path, test::Bytes(pgm.begin(), pgm.end()));
    // Declared before the dialog that works on it, and so destroyed after it.
    BackgroundScaling picture(path, readPictureFile(path, needsImport, kMaxImportBytes).bytes);
    ImportDialog import(picture, ImportOptions{});
    import.show();
    EXPECT_EQ(unnamed(import), QStringList());
}

// Opens both context menus twice, since entries might be named at the first opening only. Each
// menu is closed and deleted before the next one opens, and the guarded pointers show at the end
// that its entries went with it.
TEST(Accessible, MenuEntriesHaveNamesAtEveryOpening) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QList<QPointer<QAction>> firstEntries;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        // The receiver gets the event and the widget names the place in a failure message. They
        // differ for the text area, whose mouse events arrive at its viewport.
        struct Place {
            QWidget* widget;
            QWidget* receiver;
        };
        for (const Place place :
             {Place{form.Memo1, form.Memo1->viewport()}, Place{form.PaintBox1, form.PaintBox1}}) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    place.receiver->mapToGlobal(QPoint(5, 5)));
            // sendEvent delivers the event before it returns, so the menu can be looked up as the
            // active popup right after.
            QApplication::sendEvent(place.receiver, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << place.widget->objectName().toStdString();
            EXPECT_GT(menu->actions().size(), 3);
            EXPECT_EQ(unnamedEntries(*menu), QStringList());
            if (opening == 1) {
                for (QAction* entry : menu->actions()) {
                    // QPointer turns null when its action is deleted; a plain pointer would dangle
                    // and could not show that.
                    firstEntries << entry;
                }
            }
            menu->close();
            // Carries out deletions requested with deleteLater now; without this they would wait
            // for an event loop that the test does not enter here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Each opening had entries of its own, gone with its menu.
    for (const QPointer<QAction>& entry : firstEntries) {
        // The message is evaluated only when the check fails, that is when the entry still exists,
        // so text() is not called on a null pointer.
        EXPECT_TRUE(entry.isNull()) << entry->text().toStdString();
    }
}

}  // namespace
}  // namespace tamrilo
