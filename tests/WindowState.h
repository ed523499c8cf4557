// What the user has in the window: a load that fails or is cancelled must leave all of it as
// it was, the text typed by hand included.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <cstring>

#include "FakeDialogs.h"
#include "PreviewImage.h"
#include "WaitForLoads.h"
#include "app/Unit1.h"

namespace tamrilo::test {

// "Laden" pressed and `file` chosen in the file dialog: true once the load has ended.
inline bool openWithButton(TForm1& form, FakeDialogs& dialogs, const std::optional<QString>& file) {
    dialogs.files.push_back(file);
    form.Button1->click();
    return waitForLoads(form);
}

// Types at the end of the text, as a user adds to the lines by hand.
inline void typeAtEnd(TForm1& form, const QString& typed) {
    form.Memo1->moveCursor(QTextCursor::End);
    form.Memo1->insertPlainText(typed);
}

struct WindowState {
    explicit WindowState(TForm1& form)
        : text(form.Memo1->toPlainText()),
          store(form.Store),
          lines(form.LastLines),
          preview(shown(form.PaintBox1)) {}

    QString text;
    ImageStore store;
    QStringList lines;
    QImage preview;
};

inline void expectUnchanged(TForm1& form, const WindowState& before) {
    EXPECT_EQ(form.Memo1->toPlainText(), before.text);
    EXPECT_EQ(form.Store.FileName, before.store.FileName);
    EXPECT_EQ(form.Store.B, before.store.B);
    EXPECT_EQ(std::memcmp(form.Store.DPunkt, before.store.DPunkt, sizeof before.store.DPunkt), 0);
    EXPECT_EQ(form.LastLines, before.lines);
    EXPECT_EQ(shown(form.PaintBox1), before.preview);
}

}  // namespace tamrilo::test
