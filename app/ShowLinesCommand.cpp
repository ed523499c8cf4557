/*
 * Takes lines from the text area, has them run for the machine currently chosen and hands the
 * result to the window. The menu entry or its key triggers run(), which either stops with a
 * warning or replaces the window's picture and outgoing lines, leaving the text itself untouched.
 */
#include "app/ShowLinesCommand.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/PlainText.h"
#include "screen/ShownLines.h"

namespace tamrilo {

ShowLinesCommand::ShowLinesCommand(MainWindow& window, Dialogs& dialogs)
    : QObject(&window.widget()),
      window_(window),
      dialogs_(dialogs),
      action_(new QAction(tr("Zeilen als Bild zeigen"), this)) {
    action_->setObjectName(QStringLiteral("ZeilenZeigen"));
    action_->setShortcut(key());
    action_->setShortcutContext(Qt::WindowShortcut);
    window.widget().addAction(action_);
    connect(action_, &QAction::triggered, this, &ShowLinesCommand::run);
}

void ShowLinesCommand::run() {
    const QPlainTextEdit& memo = window_.textArea();
    const QTextDocument& doc = *memo.document();
    const QTextCursor cursor = memo.textCursor();
    std::vector<std::string> lines;
    std::size_t first = 1;
    if (cursor.hasSelection()) {
        for (const QString& line : markedText(memo).split(QLatin1Char('\n'))) {
            lines.push_back(line.toStdString());
        }
        // Block numbers count from 0 and line numbers from 1; selectionStart() is the earlier end
        // of the mark even when it was drawn backwards.
        first = static_cast<std::size_t>(doc.findBlock(cursor.selectionStart()).blockNumber()) + 1;
    } else {
        std::vector<std::string> all;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            all.push_back(block.text().toStdString());
        }
        const std::size_t from = afterLastReport(all);
        lines.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        first = from + 1;
    }
    const ShownLines shown = showLines(lines, first, machineOf(window_.outputForm().machine));
    if (!shown.ok()) {
        dialogs_.warning(&window_.widget(), tr("Zeilen als Bild zeigen"),
                         QString::fromStdString(shown.failure->text));
        return;
    }
    // Both ends count, hence the 1 taken off: first = 8 with three lines gives 10.
    const std::size_t last = first + shown.lines.size() - 1;
    const QString source = last == first ? tr("Zeile %1 des Textes").arg(first)
                                         : tr("Zeilen %1 bis %2 des Textes").arg(first).arg(last);
    window_.showLines(shown, source);
}

}  // namespace tamrilo
