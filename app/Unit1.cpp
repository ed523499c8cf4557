#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "Version.h"
#include "app/ButtonFit.h"
#include "app/DropLoad.h"
#include "app/Keys.h"
#include "app/LoadHistory.h"
#include "app/LoadQueue.h"
#include "app/MemoMenu.h"
#include "app/MenuEntries.h"
#include "app/PcxSaveCommand.h"
#include "app/PlainText.h"
#include "app/QtCanvas.h"
#include "app/QtMemo.h"
#include "app/SaveCommand.h"
#include "app/ScreenPlace.h"
#include "app/ScrollToFit.h"
#include "app/SendDialog.h"
#include "app/ShowLinesCommand.h"
#include "codegen/GPrint.h"
#include "codegen/OutputForm.h"
#include "import/decode/Formats.h"
#include "load/Load.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {

TForm1* Form1 = nullptr;

namespace {

const QString kCaption = QStringLiteral("Tamrilo v") + QString::fromUtf8(kVersionText);
const QString kTitleLine1 = QStringLiteral("PCX-Grafikkonvertierungsprogramm");
const QString kTitleLine2 =
    QStringLiteral("für Sharp PC-E500S  v") + QString::fromUtf8(kVersionText);
const QString kCrLf = QStringLiteral("\r\n");
// "Alle Bilder" lists every kind the core reads, from its table of formats.
const QString kLoadFilter =
    QStringLiteral("PCX-Grafikdateien|*.PCX|Alle Dateien|*.*|Alle Bilder|") +
    QString::fromStdString(fileFilterPatterns()) + QStringLiteral("|BASIC-Zeilen|*.bas;*.txt");

// The pieces of the three further info lines, one after the other; the lines are put
// together from slices of it (see InfoText).
constexpr char16_t kInfoChars[] =
    u"Liest einfarbige PCX-Bilder von 240"
    u"32 Punkten."
    u"Umgewandelt werden die Bildspalten "
    u"0 bis 96."
    u"Zeilen markieren, dann"
    u"Kopieren"
    u"drücken.";

constexpr unsigned infoChecksum(const char16_t* s) {
    unsigned h = 2166136261u;
    for (; *s != 0; ++s) {
        h = (h ^ static_cast<unsigned>(*s)) * 16777619u;
    }
    return h;
}
constexpr unsigned kInfoChecksum = infoChecksum(kInfoChars);

// Slices of kInfoChars: offset and length.
struct Slice {
    int from;
    int length;
};
constexpr Slice kReads{0, 35};      // Liest ... 240
constexpr Slice kPoints{35, 11};    // 32 Punkten.
constexpr Slice kConverts{46, 44};  // Umgewandelt ... 96.
constexpr Slice kMark{90, 22};      // Zeilen markieren, dann
constexpr Slice kCopy{112, 8};      // Kopieren
constexpr Slice kPress{120, 8};     // drücken.

// "~" marks the mnemonic letter in the window's captions; Qt uses "&".
QString mnemonic(QString caption) {
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption.replace(QLatin1Char('~'), QLatin1Char('&'));
}

QFont rulerFont() {
    // Small enough that a three-digit mark fits the 20-pixel labels at a line height of 12.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(9);
    return font;
}

}  // namespace

TForm1::TForm1(Dialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
    Form1 = this;
    InfoTable = QString::fromUtf16(kInfoChars);
    EndProgram = [](int code) { std::exit(code); };
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamrilo-32.png")));
    // A fixed dialog frame: no resizing, no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    createComponents();
    // On a screen too small for it the window scrolls its unchanged form.
    scrollWhenTooLarge(*this, QSize(kClientWidth, kClientHeight));
    // Placed before the info message, which comes up centred over the window's place.
    centreOnScreen(*this);
    Form1OnCreate(this);
    Save = new SaveCommand(*this, dialogs_);
    SavePcx = new PcxSaveCommand(*this, dialogs_);
    Send = new SendCommand(*this, dialogs_);
    ShowLines = new ShowLinesCommand(*this, dialogs_);
    Loads = new LoadQueue(*this, dialogs_);
    Memo1Menu = new MemoMenu(*Memo1);
    for (QAction* entry :
         {Save->action(), SavePcx->action(), Send->action(), ShowLines->action()}) {
        Memo1Menu->addEntry(entry);
    }
    for (const FormSwitch* entry : {AlleSpalten, AlsProgramm, AlsHex}) {
        Memo1Menu->addEntry(entry->action());
    }
    Memo1Menu->addEntry(Zielgeraet->action());
    // The preview's menu: the forms, then the picture as a file.
    auto* separator = new QAction(PaintBox1);
    separator->setSeparator(true);
    PaintBox1->addAction(separator);
    PaintBox1->addAction(SavePcx->action());
    installEntryMenu(*PaintBox1);
    nameForScreenReaders();
    installKeys(*this);
    installDropLoad(*this);
}

TForm1::~TForm1() {
    delete OpenDialog1;
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::nameForScreenReaders() {
    // What a screen reader says for the parts that show no text of their own.
    Memo1->setAccessibleName(tr("BASIC-Zeilen"));
    Memo1->setAccessibleDescription(
        tr("Die Berichtszeilen und BASIC-Zeilen der Ladevorgänge; bearbeitbar"));
    PaintBox1->setAccessibleName(tr("Vorschau"));
    PaintBox1->setAccessibleDescription(tr("Das Bild mit 240 mal 32 Punkten, dreifach vergrößert"));
    QFrame* const rows[] = {Bevel1, Bevel2, Bevel3, Bevel4, Bevel5};
    const char* rowNames[] = {"0", "7", "15", "23", "31"};
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        rows[n]->setAccessibleName(tr("Marke für Zeile %1").arg(rowNames[n]));
    }
    QFrame* const columns[] = {Bevel6, Bevel7, Bevel8, Bevel9, Bevel10, Bevel11};
    const int columnNames[] = {0, 48, 96, 144, 192, 240};
    for (std::size_t n = 0; n < std::size(columns); ++n) {
        columns[n]->setAccessibleName(tr("Marke für Spalte %1").arg(columnNames[n]));
    }
}

void TForm1::placeFromBottom(QWidget* w, int left, int bottom, int width, int height) const {
    w->setGeometry(left, kClientHeight - bottom - height, width, height);
}

void TForm1::setLeft(QWidget* w, int left) {
    w->move(left, w->y());
}

QFrame* TForm1::makeBevel(const char* name, int left, int bottom, int width, int height) {
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameStyle(QFrame::Box | QFrame::Raised);
    bevel->setLineWidth(1);
    placeFromBottom(bevel, left, bottom, width, height);
    bevel->lower();
    return bevel;
}

QLabel* TForm1::makeLabel(const char* name, const QString& caption, Qt::Alignment align, int left,
                          int bottom, int width, int height) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setFont(rulerFont());
    label->setAlignment(align | Qt::AlignVCenter);
    label->setWordWrap(false);
    placeFromBottom(label, left, bottom, width, height);
    label->raise();
    return label;
}

QPushButton* TForm1::makeButton(const char* name, const QString& caption, int left, int bottom,
                                int width, int height) {
    auto* button = new QPushButton(mnemonic(caption), this);
    button->setObjectName(QLatin1String(name));
    placeFromBottom(button, left, bottom, width, height);
    button->raise();
    return button;
}

void TForm1::createComponents() {
    // Each component comes on top of those before it; then the text area, the buttons and
    // the labels go to the top, the bevels to the bottom, and the preview stays put, so that
    // it covers the ruler marks where they reach into it.
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setTabChangesFocus(true);  // Tab goes on to the buttons, never into the listing
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeFromBottom(Memo1, 0, 0, 749, 329);
    Memo1->raise();

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    placeFromBottom(PaintBox1, 24, 338, kPreviewWidth, kPreviewHeight);
    PaintBox1->setOnPaint([this](QPainter& painter, const QRect& area) {
        QtCanvas canvas(painter, PaintBox1->height());
        canvas_ = &canvas;
        Rect rec{area.left(), kPreviewHeight - 1 - area.bottom(), area.right(),
                 kPreviewHeight - 1 - area.top()};
        PaintBox1OnPaint(PaintBox1, rec);
        canvas_ = nullptr;
    });

    Button1 = makeButton("Button1", QStringLiteral("~Grafik Laden"), 4, 474, 121, 28);
    Button2 = makeButton("Button2", QStringLiteral("~Info"), 676, 474, 65, 28);

    OpenDialog1 = new TOpenDialog(this, dialogs_);
    OpenDialog1->Filter = kLoadFilter;

    const auto right = Qt::AlignRight;
    const auto left = Qt::AlignLeft;
    const auto centre = Qt::AlignHCenter;
    // The rulers' marks are the PC-E500's, the machine at every start.
    const auto row = [](std::size_t n) { return QString::number(kPcE500.rowMarks[n]); };
    const auto column = [](std::size_t n) { return QString::number(kPcE500.rulerMarks[n]); };
    Bevel1 = makeBevel("Bevel1", 20, 434, 10, 1);
    Label1 = makeLabel("Label1", row(0), right, 8, 428, 9, 12);
    Label2 = makeLabel("Label2", row(1), right, 8, 408, 9, 12);
    Bevel2 = makeBevel("Bevel2", 18, 411, 10, 1);
    Label3 = makeLabel("Label3", row(3), left, 4, 360, 13, 13);
    Bevel3 = makeBevel("Bevel3", 18, 388, 10, 1);
    Label4 = makeLabel("Label4", row(4), left, 4, 338, 13, 12);
    Bevel4 = makeBevel("Bevel4", 18, 364, 10, 1);
    Label5 = makeLabel("Label5", row(2), left, 4, 384, 13, 12);
    Bevel5 = makeBevel("Bevel5", 18, 340, 10, 1);
    // The top ruler at its designed places; Form1OnCreate moves it.
    Bevel6 = makeBevel("Bevel6", 25, 435, 1, 10);
    Bevel7 = makeBevel("Bevel7", 192, 435, 1, 10);
    Bevel8 = makeBevel("Bevel8", 304, 435, 1, 10);
    Bevel9 = makeBevel("Bevel9", 496, 435, 1, 10);
    Bevel10 = makeBevel("Bevel10", 612, 434, 1, 10);
    Bevel11 = makeBevel("Bevel11", 736, 435, 1, 10);
    Label6 = makeLabel("Label6", column(0), centre, 20, 448, 20, 12);
    Label7 = makeLabel("Label7", column(1), centre, 184, 448, 20, 12);
    Label8 = makeLabel("Label8", column(2), centre, 296, 448, 20, 12);
    Label9 = makeLabel("Label9", column(3), centre, 480, 448, 20, 12);
    Label10 = makeLabel("Label10", column(4), centre, 604, 448, 20, 12);
    Label11 = makeLabel("Label11", column(5), centre, 724, 448, 20, 12);

    Button3 = makeButton("Button3", QStringLiteral("~Kopieren"), 136, 474, 85, 28);
    for (QPushButton* button : {Button1, Button2, Button3}) {
        keepCaptionWhole(*button);
    }
    Button3->setToolTip(tr("Markierten Quelltext in die Zwischenablage kopieren"));

    // Only the text area and the buttons take the focus.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w != Memo1 && !qobject_cast<QPushButton*>(w)) {
            w->setFocusPolicy(Qt::NoFocus);
        }
    }
    setTabOrder(Memo1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);

    AlleSpalten = new FormSwitch(*this, *PaintBox1, formChoice(&OutputForm::fullWidth),
                                 QStringLiteral("AlleSpalten"));
    AlsProgramm = new FormSwitch(*this, *PaintBox1, formChoice(&OutputForm::program),
                                 QStringLiteral("AlsProgramm"));
    AlsHex =
        new FormSwitch(*this, *PaintBox1, formChoice(&OutputForm::hex), QStringLiteral("AlsHex"));
    Zielgeraet = new MachineSwitch(*this, *PaintBox1, dialogs_);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1OnClick(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2OnClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3OnClick(Button3); });
}

void TForm1::Form1OnCreate(QObject*) {
    Button2OnClick();
    const int l = 25;   // mark base
    const int lt = 16;  // label base
    // Under each marked column of the picture; the last mark and label inside the preview.
    QWidget* const marks[] = {Bevel6, Bevel7, Bevel8, Bevel9, Bevel10, Bevel11};
    QWidget* const labels[] = {Label6, Label7, Label8, Label9, Label10, Label11};
    for (std::size_t n = 0; n < std::size(marks); ++n) {
        const int column = kPcE500.rulerMarks[n];
        const bool last = column == kPcE500.width;
        setLeft(marks[n], l + previewScale(kPcE500) * column - (last ? 3 : 0));
        setLeft(labels[n], lt + previewScale(kPcE500) * column - (last ? 9 : 0));
    }
}

bool TForm1::Crea() {
    const std::u16string table = InfoTable.toStdU16String();
    if (infoChecksum(table.c_str()) != kInfoChecksum || table.size() != std::size(kInfoChars) - 1) {
        std::fputs("Tamrilo: die Texttabelle des Programms ist verändert; Abbruch.\n", stderr);
        EndProgram(1);
        return false;
    }
    Pass1 = QLatin1Char('x');
    Pass2 = QLatin1Char('"');
    return true;
}

QString TForm1::InfoText() const {
    auto piece = [this](Slice s) { return InfoTable.mid(s.from, s.length); };
    const QString blank = QStringLiteral(" ");
    const QString further1 = piece(kReads) + blank + Pass1 + blank + piece(kPoints);
    const QString further2 = piece(kConverts);
    const QString further3 =
        piece(kMark) + blank + Pass2 + piece(kCopy) + Pass2 + blank + piece(kPress);
    return kTitleLine1 + kCrLf + kTitleLine2 + kCrLf + further1 + kCrLf + further2 + kCrLf +
           further3;
}

void TForm1::Button2OnClick() {
    if (!Crea()) {
        return;
    }
    dialogs_.information(this, QCoreApplication::applicationFilePath(), InfoText());
}

void TForm1::Button3OnClick(QObject*) {
    // With nothing marked, the block the user most likely wants: the last load's lines.
    if (const QString text = outgoingText(); !text.isEmpty()) {
        copyPlainText(text);
    }
}

void TForm1::PaintBox1OnPaint(QObject*, Rect&) {
    if (canvas_ == nullptr) {
        // Outside a paint request Qt draws nothing: have the whole area painted right now.
        PaintBox1->repaint();
        return;
    }
    paintPreview(Store, *canvas_, rc);
}

void TForm1::Button1OnClick(QObject*) {
    if (!OpenDialog1->Execute()) {
        return;
    }
    DateiLaden(OpenDialog1->FileName);
}

void TForm1::DateiLaden(const QString& name) {
    if (!Crea()) {
        return;
    }
    Loads->add(name);
}

void TForm1::GrafikLaden(const LoadResult& result) {
    std::optional<LoadResult> before = LastLoad;
    QTextDocument& doc = *Memo1->document();
    // Where the load's text begins: at the end, or on a new line after the text there.
    const int end = doc.characterCount() - 1;
    const int start = doc.isEmpty() || doc.lastBlock().text().isEmpty() ? end : end + 1;
    QTextCursor undoStep(&doc);
    undoStep.beginEditBlock();  // one load is one step for Undo
    if (result.report) {
        QtMemo(*Memo1).appendLine(*result.report);
    }
    Store = result.picture;
    LastLoad = result;
    showMachine(Store.screen());
    LastSource = tr("„%1“").arg(QFileInfo(shownName(Store.FileName)).fileName());
    Rect none;
    PaintBox1OnPaint(nullptr, none);
    GPrint();
    // The picture, the lines handed out and the form go back and forth with the text.
    recordLoadStep(*Memo1, *this, std::move(before), LastLoad, start);
    undoStep.endEditBlock();
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
    emit events_.outgoingChanged();

    if (!result.warnings.empty()) {
        dialogs_.warning(
            this, tr("Grafik laden"),
            withBullets(tr("Grafik „%1“:").arg(shownName(Store.FileName)), result.warnings));
    }
}

void TForm1::GPrint() {
    QtMemo memo(*Memo1);
    LastLines.clear();
    for (const std::string& line : LastLoad->lines) {
        memo.appendLine(line);
        LastLines.append(QString::fromStdString(line));
    }
}

void TForm1::restoreLoad(const std::optional<LoadResult>& load) {
    LastLoad = load;
    // Before the first load the store is as the window started: all light.
    Store = load ? load->picture : ImageStore{};
    if (!load) {
        Store.machine = Zielgeraet->machine();
    }
    showMachine(Store.screen());
    LastLines.clear();
    if (load) {
        for (const std::string& line : load->lines) {
            LastLines.append(QString::fromStdString(line));
        }
        AlleSpalten->setOn(load->form.fullWidth);
        AlsProgramm->setOn(load->form.program);
        AlsHex->setOn(load->form.hex);
        Zielgeraet->setMachine(load->form.machine);
    }
    LastSource = tr("„%1“").arg(QFileInfo(shownName(Store.FileName)).fileName());
    PaintBox1->update();
    emit events_.outgoingChanged();
}

void TForm1::showLines(const ShownLines& shown, const QString& source) {
    LoadResult result;
    result.picture = shown.picture;
    result.picture.FileName = Store.FileName;
    result.lines = shown.lines;
    result.form = outputForm();
    Store = result.picture;
    LastLoad = std::move(result);
    LastLines.clear();
    for (const std::string& line : shown.lines) {
        LastLines.append(QString::fromStdString(line));
    }
    LastSource = source;
    PaintBox1->update();
    emit events_.outgoingChanged();
}

OutputForm TForm1::outputForm() const {
    OutputForm form;
    form.fullWidth = AlleSpalten->isOn();
    form.program = AlsProgramm->isOn();
    form.hex = AlsHex->isOn();
    form.machine = Zielgeraet->machine();
    return form;
}

QString TForm1::outgoingText() const {
    return tamrilo::outgoingText(*Memo1, LastLines);
}

Outgoing TForm1::outgoing() const {
    Outgoing out;
    out.text = outgoingText();
    const QTextCursor cursor = Memo1->textCursor();
    if (cursor.hasSelection()) {
        const QTextDocument& doc = *Memo1->document();
        const int first = doc.findBlock(cursor.selectionStart()).blockNumber() + 1;
        const QTextBlock end = doc.findBlock(cursor.selectionEnd());
        // A mark that ends at the start of a line takes nothing of that line.
        const bool endsBefore = end.position() == cursor.selectionEnd() &&
                                cursor.selectionEnd() > cursor.selectionStart();
        const int last = std::max(first, end.blockNumber() + (endsBefore ? 0 : 1));
        out.source = first == last ? tr("markierte Zeile %1").arg(first)
                                   : tr("markierte Zeilen %1 bis %2").arg(first).arg(last);
        out.firstNumber = static_cast<std::size_t>(first);
    } else if (!out.text.isEmpty()) {
        out.source = LastSource;
    }
    return out;
}

unsigned TForm1::pot(unsigned expon) {
    return tamrilo::pot(expon);
}

}  // namespace tamrilo
