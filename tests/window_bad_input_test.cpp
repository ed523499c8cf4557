// The window with every bad input: the result or a clear message, and the user's text is
// still there to the character.
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "BadInputs.h"
#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "WaitForLoads.h"
#include "app/Unit1.h"
#include "image/Failure.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;
using test::operator+;

// Leading blanks, a tab, umlauts and a final newline: trimming, re-encoding or re-wrapping the
// text would show in the comparison. The final newline also means that the next load's report line
// starts right after this text.
const QString kTyped = QStringLiteral("Meine eigene Zeile\n  von Hand: 10 GPRINT 1;2;\tÄÖÜß\n");

// The form works on this very FakeDialogs object, so dialogs stands before form: members are
// destroyed in reverse order, and the form goes first.
struct Loaded {
    FakeDialogs dialogs;
    std::unique_ptr<TForm1> form;
    QString before;
    ImageStore store;
};

// A window that holds an earlier load and text typed by the user.
std::unique_ptr<Loaded> preparedWindow() {
    // On the heap, so that the address of dialogs given to the form stays the same when the result
    // is returned.
    auto w = std::make_unique<Loaded>();
    w->form = std::make_unique<TForm1>(w->dialogs);
    w->dialogs.files.push_back(QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx"));
    w->form->Button1->click();
    EXPECT_TRUE(test::waitForLoads(*w->form));
    // insertPlainText writes at the cursor, so it goes to the end first; the extra newline keeps
    // the typed text off the last generated line.
    w->form->Memo1->moveCursor(QTextCursor::End);
    w->form->Memo1->insertPlainText(QStringLiteral("\n") + kTyped);
    w->before = w->form->Memo1->toPlainText();
    w->store = w->form->Store;
    // Drops the information box of the start and whatever the first load asked, so the counts in
    // the tests begin at zero.
    w->dialogs.calls.clear();
    return w;
}

// Call it after the load has ended. It compares with the copies preparedWindow took, and its
// EXPECTs go on after a difference, so one run shows whether text, file name, B or DPunkt changed.
// sizeof covers all of DPunkt only as long as it is an array member.
void expectUnchanged(const Loaded& w) {
    EXPECT_EQ(w.form->Memo1->toPlainText(), w.before);
    EXPECT_EQ(w.form->Store.FileName, w.store.FileName);
    EXPECT_EQ(w.form->Store.B, w.store.B);
    EXPECT_EQ(std::memcmp(w.form->Store.DPunkt, w.store.DPunkt, sizeof w.store.DPunkt), 0);
}

// A row ends in one of three ways, tested in this order: the import fails, the file is not
// readable, or lines are added. A new window for each row keeps dialog counts and text from
// carrying over.
TEST(WindowBadInput, EveryRowGivesTheResultOrAMessageAndKeepsTheText) {
    for (const test::BadInput& row : test::makeBadInputs("bad-window")) {
        SCOPED_TRACE(row.name);
        auto w = preparedWindow();
        const QString path = QString::fromStdString(row.path);
        w->dialogs.files.push_back(path);
        w->form->Button1->click();
        ASSERT_TRUE(test::waitForLoads(*w->form));
        if (row.importFails) {
            // Read, but not decodable: the message names the file, the format and the reason.
            // "Bild anpassen" came up first, before the picture was decoded.
            expectUnchanged(*w);
            EXPECT_EQ(w->dialogs.count("adjustPicture"), 1);
            ASSERT_EQ(w->dialogs.count("error"), 1);
            const QString& text = w->dialogs.calls.back().text;
            EXPECT_TRUE(text.contains(path));
            EXPECT_TRUE(text.contains(QString::fromStdString(row.importedAs + "-Bild ")))
                << text.toStdString();
            continue;
        }
        if (!row.readable) {
            expectUnchanged(*w);
            ASSERT_EQ(w->dialogs.count("error"), 1);
            const QString& text = w->dialogs.calls.back().text;
            EXPECT_TRUE(text.contains(path));
            EXPECT_TRUE(text.contains(QString::fromStdString(row.reason))) << text.toStdString();
            continue;
        }
        // The old text must be an unbroken prefix. It ends in a newline, so added[0] is the report
        // line; a newline at the end of the new text would count as one more, empty line.
        const QString after = w->form->Memo1->toPlainText();
        ASSERT_TRUE(after.startsWith(w->before));
        const QStringList added = after.mid(w->before.size()).split(QLatin1Char('\n'));
        EXPECT_EQ(added.size(), row.linesAdded);
        // An imported picture goes through "Bild anpassen" (answered with OK) and reports its
        // format; the others keep the PCX decoder.
        EXPECT_EQ(w->dialogs.count("adjustPicture"), row.importedAs.empty() ? 0 : 1);
        if (!row.importedAs.empty()) {
            EXPECT_TRUE(added[0].startsWith(QString::fromStdString(row.importedAs + " ")))
                << added[0].toStdString();
        }
        EXPECT_EQ(w->dialogs.count("warning"), row.warns ? 1 : 0);
        EXPECT_EQ(w->dialogs.count("error"), 0);
        EXPECT_EQ(w->form->Store.FileName, row.path);
    }
}

// The path is good when it is queued and changes through onOpen, so the load has to judge the file
// it finds when reading, not the one that was chosen.
TEST(WindowBadInput, FileThatVanishesOrIsReplacedAfterTheDialog) {
    const std::string dir = test::scratchDir("bad-window-race");
    const std::string path = dir + "/bild.pcx";
    struct Race {
        const char* name;
        std::function<void()> change;
        bool readable;
        QString reason;
    };
    const Race races[] = {
        {"vanishes", [&] { std::filesystem::remove(path); }, false,
         QStringLiteral("Datei oder Verzeichnis nicht gefunden")},
        {"becomes a directory",
         [&] {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         false, QStringLiteral("Ist ein Verzeichnis")},
        {"becomes a FIFO",
         [&] {
             // mkfifo fails if the name exists, hence the removal. A plain open for reading would
             // wait on a FIFO without a writer, so the load must refuse it instead of hanging.
             std::filesystem::remove(path);
             ::mkfifo(path.c_str(), 0600);
         },
         false, QStringLiteral("keine gewöhnliche Datei")},
        {"is replaced by a shorter picture",
         [&] { test::writeFile(path, test::pcxHeader(3, 30)); },
         true,
         {}},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        // The round before may have left a directory or a FIFO here; writeFile needs the name free
        // for an ordinary file.
        std::filesystem::remove_all(path);
        test::writeFile(path, test::pcxHeader() + test::Bytes(960, 0xFF));
        auto w = preparedWindow();
        w->dialogs.files.push_back(QString::fromStdString(path));
        // Set after preparedWindow, whose own load would otherwise set off the change too early.
        w->dialogs.onOpen = race.change;
        w->form->Button1->click();
        ASSERT_TRUE(test::waitForLoads(*w->form));
        if (race.readable) {
            EXPECT_TRUE(w->form->Memo1->toPlainText().startsWith(w->before + "v3 Byte/Z.30\n"));
            EXPECT_EQ(w->dialogs.count("warning"), 1);
        } else {
            expectUnchanged(*w);
            ASSERT_EQ(w->dialogs.count("error"), 1);
            EXPECT_TRUE(w->dialogs.calls.back().text.contains(race.reason));
        }
    }
}

TEST(WindowBadInput, AFileThatCannotBeReadGivesTheGermanReason) {
    const std::string dir = test::scratchDir("bad-window-reason");
    const std::string secret = dir + "/geheim.pcx";
    test::writeFile(secret, test::pcxHeader() + test::Bytes(960, 0xFF));
    ::chmod(secret.c_str(), 0);
    // The errno value and its German text stand side by side, so systemReason is checked alone
    // first and then inside the window's whole message.
    struct Row {
        const char* what;
        std::string path;
        int error;
        const char* reason;
    };
    const Row rows[] = {
        {"missing", dir + "/fehlt.pcx", ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        {"no permission", secret, EACCES, "Keine Berechtigung"},
        {"a folder", dir, EISDIR, "Ist ein Verzeichnis"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(systemReason(row.error), row.reason);
        // Prepared before the user is switched, since this step reads the example picture and must
        // not depend on what nobody may read.
        auto w = preparedWindow();
        {
            // Root may read anything: the load runs as the user nobody then.
            struct AsNobody {
                // Remembers whether this object is to switch, so the destructor undoes only that.
                // Without root nothing changes, as the file's mode 0 already keeps the owner out.
                const bool active;
                explicit AsNobody(bool wanted) : active(wanted && ::geteuid() == 0) {
                    if (active && ::seteuid(65534) != 0) {
                        ADD_FAILURE() << "seteuid";
                    }
                }
                ~AsNobody() {
                    if (active && ::seteuid(0) != 0) {
                        std::abort();  // the tests after this one would run as nobody
                    }
                }
            } asNobody(row.error == EACCES);
            // Goes past the file dialog, so a folder or a missing name can be given directly. The
            // wait belongs inside this block: reading goes on after loadFile returns and must end
            // before root is restored.
            w->form->loadFile(QString::fromStdString(row.path));
            ASSERT_TRUE(test::waitForLoads(*w->form));
        }
        expectUnchanged(*w);
        ASSERT_EQ(w->dialogs.count("error"), 1);
        EXPECT_EQ(w->dialogs.calls.back().text,
                  QStringLiteral("Die Datei „%1“ kann nicht gelesen werden:\n%2")
                      .arg(QString::fromStdString(row.path), QString::fromUtf8(row.reason)));
    }
}

}  // namespace
}  // namespace tamrilo
