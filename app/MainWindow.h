// What the window's additions (keys, drops, the command line, saving, the import's dialog)
// need of the window: they build against this, never against its components.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>

#include "codegen/OutputForm.h"
#include "import/Choices.h"
#include "load/Load.h"
#include "screen/ShownLines.h"

class QPlainTextEdit;
class QWidget;

namespace tamrilo {

class WindowEvents;

// What copying, saving and sending take, and where it comes from.
struct Outgoing {
    QString text;  // as outgoingText() gives it
    // For the user: the marked lines of the text, or the name of the picture or file whose
    // lines they are. Empty when there is nothing.
    QString source;
    // The number of the text's first line in the text area (from 1) when it is marked there;
    // else 1, the lines counted on their own.
    std::size_t firstNumber = 1;
};

class MainWindow {
  public:
    virtual ~MainWindow() = default;

    // The window itself: the parent of dialogs, the owner of actions and keys.
    virtual QWidget& widget() = 0;
    // The text area, for focus, menus and drops.
    virtual QPlainTextEdit& textArea() = 0;

    // The load command: asks for a file, then loads it.
    virtual void chooseAndLoad() = 0;
    // Loads the named file as the load command loads the file chosen in its dialog, once the
    // loads asked for before are done.
    virtual void loadFile(const QString& name) = 0;
    // The info message.
    virtual void showInfo() = 0;

    // What copying and saving hand out: the marked text or, with nothing marked, the last
    // load's lines. Empty before any load with nothing marked.
    virtual QString outgoingText() const = 0;
    // The same with where it comes from.
    virtual Outgoing outgoing() const = 0;
    // Signals of the window's own.
    virtual WindowEvents& events() = 0;
    // The file of the picture loaded last, as the system names it; empty before any load.
    virtual std::string currentFile() const = 0;
    // The import's choices, offered again for the next picture; for this run only.
    virtual ImportOptions& importChoices() = 0;

    // The picture in the store, which the next load starts from.
    virtual const ImageStore& store() const = 0;
    // The form the next load writes its lines in, as the context menus set it.
    virtual OutputForm outputForm() const = 0;
    // The last load not undone: its picture is in the store and the preview, its lines are
    // what copy and save hand out. None before the first load or when all are undone.
    virtual const std::optional<LoadResult>& lastLoad() const = 0;
    // Shows a load that succeeded: the picture in the store and the preview, its report line
    // and lines appended as one step for undo, then its warnings.
    virtual void showLoad(const LoadResult& result) = 0;
    // Brings a load back as undo and redo do (none: the state before the first load): the
    // store, the preview, the lines handed out and the form; the text is the text area's.
    virtual void restoreLoad(const std::optional<LoadResult>& load) = 0;
    // Makes lines run on the screen model the window's picture, as a load does but without
    // a change of the text: the store and the preview show what they draw, and copying,
    // saving and sending take them. `source` says where they stand in the text.
    virtual void showLines(const ShownLines& shown, const QString& source) = 0;
};

// Loads the files in turn once the event loop runs: at start right after the info message,
// with the window on the screen; after a drop once the drop has ended.
void loadLater(MainWindow& window, const QStringList& files);

}  // namespace tamrilo
