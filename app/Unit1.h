// The one window: text area, preview with its rulers, three buttons, and the picture.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "app/Components.h"
#include "app/Dialogs.h"
#include "app/FormSwitch.h"
#include "app/MachineSwitch.h"
#include "app/MainWindow.h"
#include "app/WindowEvents.h"
#include "codegen/OutputForm.h"
#include "image/ImageStore.h"
#include "import/Import.h"
#include "load/Load.h"
#include "preview/Canvas.h"

namespace tamrilo {

class LoadQueue;
class MemoMenu;
class PcxSaveCommand;
class SaveCommand;
class SendCommand;
class ShowLinesCommand;

class TForm1 : public QWidget, public MainWindow {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 747;
    static constexpr int kClientHeight = 507;

    explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in the order the window creates them.
    TMemo* Memo1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Bevel3 = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* Bevel4 = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Bevel5 = nullptr;
    QFrame* Bevel6 = nullptr;
    QFrame* Bevel7 = nullptr;
    QFrame* Bevel8 = nullptr;
    QFrame* Bevel9 = nullptr;
    QFrame* Bevel10 = nullptr;
    QFrame* Bevel11 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* Button3 = nullptr;

    // Set by Crea; the info text is composed with them.
    QChar Pass1;
    QChar Pass2;
    // The preview's working rectangle.
    Rect rc;
    // FileName, B and DPunkt.
    ImageStore Store;
    // The BASIC lines of the last load not undone, without its report line; empty before the
    // first.
    QStringList LastLines;
    // Where LastLines come from, for the send dialog: the picture's or the file's name, or
    // the lines of the text that were shown.
    QString LastSource;
    // That load as the load service gave it, to be shown again in another form.
    std::optional<LoadResult> LastLoad;
    // The forms a load writes its lines in: the whole width, the whole program, hexadecimal.
    FormSwitch* AlleSpalten = nullptr;
    FormSwitch* AlsProgramm = nullptr;
    FormSwitch* AlsHex = nullptr;
    // "Zielgerät": the machine the loads are for.
    MachineSwitch* Zielgeraet = nullptr;
    // The choices of the last picture imported, offered again for the next; for this run only.
    ImportOptions ImportChoices;
    // The characters that the info text's further lines are made of; Crea guards them.
    QString InfoTable;
    // How Crea ends the program when InfoTable was altered.
    std::function<void(int)> EndProgram;
    // The text area's context menu and the save command ("Als BASIC-Datei speichern …").
    MemoMenu* Memo1Menu = nullptr;
    SaveCommand* Save = nullptr;
    // "Als PCX speichern …", "An den PC-E500 senden …", "Zeilen als Bild zeigen".
    PcxSaveCommand* SavePcx = nullptr;
    SendCommand* Send = nullptr;
    ShowLinesCommand* ShowLines = nullptr;
    // The loads asked for, one after another, read and decoded off the UI thread.
    LoadQueue* Loads = nullptr;

    void Form1OnCreate(QObject* Sender);
    void Button1OnClick(QObject* Sender);
    void Button2OnClick();
    void Button3OnClick(QObject* Sender);
    void PaintBox1OnPaint(QObject* Sender, Rect& rec);
    // The reader's end, for a load that the core has made of a file: the picture into the
    // store and the preview, the report line and GPrint's lines appended as one step for
    // undo, then the warnings.
    void GrafikLaden(const LoadResult& result);
    // Loads the named file as the load command does with the file chosen in its dialog
    // (command line, drops), once the loads asked for before are done.
    void DateiLaden(const QString& name);
    void GPrint();
    static unsigned pot(unsigned expon);
    // False when InfoTable was altered; EndProgram has then been called.
    bool Crea();

    // The window's side of MainWindow, for its additions.
    QWidget& widget() override { return *this; }
    QPlainTextEdit& textArea() override { return *Memo1; }
    void chooseAndLoad() override { Button1OnClick(Button1); }
    void loadFile(const QString& name) override { DateiLaden(name); }
    void showInfo() override { Button2OnClick(); }
    QString outgoingText() const override;
    Outgoing outgoing() const override;
    WindowEvents& events() override { return events_; }
    std::string currentFile() const override { return Store.FileName; }
    ImportOptions& importChoices() override { return ImportChoices; }
    const ImageStore& store() const override { return Store; }
    OutputForm outputForm() const override;
    const std::optional<LoadResult>& lastLoad() const override { return LastLoad; }
    void showLoad(const LoadResult& result) override { GrafikLaden(result); }
    void restoreLoad(const std::optional<LoadResult>& load) override;
    void showLines(const ShownLines& shown, const QString& source) override;

    // The info text as Button2OnClick shows it.
    QString InfoText() const;
    // Places a component by the bottom-left coordinates of the window's layout tables.
    void placeFromBottom(QWidget* w, int left, int bottom, int width, int height) const;
    // Moves a component to a new Left, keeping its Bottom, Width and Height.
    static void setLeft(QWidget* w, int left);
    // The rulers for the machine whose screen the preview shows, and the full width only where
    // it is a choice.
    void showMachine(const Machine& machine);

  private:
    struct DesignedRuler {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    QList<DesignedRuler> designedRulers_;  // the rulers as designed, for the PC-E500

    void createComponents();
    QFrame* makeBevel(const char* name, int left, int bottom, int width, int height);
    QLabel* makeLabel(const char* name, const QString& caption, Qt::Alignment align, int left,
                      int bottom, int width, int height);
    QPushButton* makeButton(const char* name, const QString& caption, int left, int bottom,
                            int width, int height);

    void nameForScreenReaders();

    Dialogs& dialogs_;
    WindowEvents events_;
    Canvas* canvas_ = nullptr;  // set while a paint request runs
};

// The global reference to the one window.
extern TForm1* Form1;

}  // namespace tamrilo
