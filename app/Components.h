// The components that Qt does not have as such: the text area, the preview area and the file
// dialog.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/Dialogs.h"

class QPainter;

namespace tamrilo {

// The text area. Whatever leaves it by copying, cutting or dragging is plain text: the lines
// must not bring the area's font into a rich-text editor.
class TMemo : public QPlainTextEdit {
  public:
    explicit TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

  protected:
    QMimeData* createMimeDataFromSelection() const override;
};

// A fixed-size area that hands every paint request to its handler.
class TPaintBox : public QWidget {
  public:
    using PaintHandler = std::function<void(QPainter&, const QRect&)>;

    explicit TPaintBox(QWidget* parent) : QWidget(parent) {}
    void setOnPaint(PaintHandler handler) { onPaint_ = std::move(handler); }
    int paintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    PaintHandler onPaint_;
    int paintCount_ = 0;
};

// A file-open dialog described like the window's others: a filter of "text|pattern" pairs.
class TOpenDialog {
  public:
    TOpenDialog(QWidget* owner, Dialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}

    QString Filter;
    QString FileName;

    // True when the user confirmed a file, which is then in FileName.
    bool Execute();

    // The filter in Qt's form. Patterns match upper and lower case alike, as on the file
    // systems the pictures come from.
    QString qtFilter() const;

  private:
    QWidget* owner_;
    Dialogs& dialogs_;
};

}  // namespace tamrilo
