#include "app/LoadHistory.h"

#include <QAbstractUndoItem>
#include <QTextDocument>
#include <utility>

#include "app/MainWindow.h"

namespace tamrilo {

namespace {

// Lives in the document's undo stack, which owns it and drops it with the step.
class LoadStep : public QAbstractUndoItem {
  public:
    LoadStep(MainWindow& window, std::optional<LoadResult> before, std::optional<LoadResult> after)
        : window_(window), before_(std::move(before)), after_(std::move(after)) {}

    void undo() override { window_.restoreLoad(before_); }
    void redo() override { window_.restoreLoad(after_); }

  private:
    MainWindow& window_;
    std::optional<LoadResult> before_;
    std::optional<LoadResult> after_;
};

}  // namespace

void recordLoadStep(QTextDocument& text, MainWindow& window, std::optional<LoadResult> before,
                    std::optional<LoadResult> after) {
    text.appendUndoItem(new LoadStep(window, std::move(before), std::move(after)));
}

}  // namespace tamrilo
