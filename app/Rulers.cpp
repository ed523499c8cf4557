// The rulers beside the preview for the machine whose screen it shows: the PC-E500's as the
// window was designed, another's at its own enlargement, with the marks it does not need
// hidden.
#include <QFrame>
#include <QLabel>
#include <array>

#include "app/FormSwitch.h"
#include "app/Unit1.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {

void TForm1::showMachine(const Machine& machine) {
    AlleSpalten->action()->setEnabled(machine.hasFullWidth());
    const std::array<QWidget*, 12> top = {Bevel6, Bevel7, Bevel8, Bevel9, Bevel10, Bevel11,
                                          Label6, Label7, Label8, Label9, Label10, Label11};
    // Top to bottom: the marks of the rows.
    const std::array<QFrame*, 5> rowBevels = {Bevel1, Bevel2, Bevel3, Bevel4, Bevel5};
    const std::array<QLabel*, 5> rowLabels = {Label1, Label2, Label5, Label3, Label4};
    if (designedRulers_.empty()) {
        for (QWidget* w : top) {
            designedRulers_.append({w, w->geometry(), w->property("text").toString()});
        }
        for (QFrame* w : rowBevels) {
            designedRulers_.append({w, w->geometry(), {}});
        }
        for (QLabel* w : rowLabels) {
            designedRulers_.append({w, w->geometry(), w->text()});
        }
    }
    for (const DesignedRuler& d : designedRulers_) {
        d.widget->setGeometry(d.geometry);
        if (auto* label = qobject_cast<QLabel*>(d.widget)) {
            label->setText(d.text);
        }
        d.widget->show();
    }
    if (machine.id == kPcE500.id) {
        return;
    }
    const int s = previewScale(machine);
    const int left = PaintBox1->x() + 1;
    for (std::size_t n = 0; n < 6; ++n) {
        QWidget* bevel = top[n];
        auto* label = static_cast<QLabel*>(top[n + 6]);
        if (n >= machine.rulerMarks.size()) {
            bevel->hide();
            label->hide();
            continue;
        }
        const int column = machine.rulerMarks[n];
        const int x = left + s * column - (column == machine.width ? 3 : 0);
        bevel->move(x, bevel->y());
        label->move(x - 9 - (column == machine.width ? 6 : 0), label->y());
        label->setText(QString::number(column));
    }
    // Row marks at the bottom edge of the bands they name, counted from the preview's top.
    for (std::size_t n = 0; n < rowBevels.size(); ++n) {
        if (n >= machine.rowMarks.size()) {
            rowBevels[n]->hide();
            rowLabels[n]->hide();
            continue;
        }
        const int row = machine.rowMarks[n];
        const int y = PaintBox1->y() + (row == 0 ? 0 : s * (row + 1) - 1);
        rowBevels[n]->move(rowBevels[n]->x(), y);
        rowLabels[n]->move(rowLabels[n]->x(), y - rowLabels[n]->height() / 2);
        rowLabels[n]->setText(QString::number(row));
    }
}

}  // namespace tamrilo
