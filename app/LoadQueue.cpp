#include "app/LoadQueue.h"

#include <QFile>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

#include "app/BackgroundScaling.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "load/BasicLines.h"

namespace tamrilo {

LoadQueue::LoadQueue(MainWindow& window, Dialogs& dialogs)
    : QObject(&window.widget()), window_(window), dialogs_(dialogs) {
    connect(&reading_, &QFutureWatcherBase::finished, this, &LoadQueue::fileRead);
}

void LoadQueue::add(const QString& file) {
    waiting_ << file;
    if (!running_) {
        next();
    }
}

void LoadQueue::next() {
    if (waiting_.isEmpty()) {
        running_ = false;
        return;
    }
    running_ = true;
    file_ = waiting_.takeFirst();
    busy_.emplace();
    const std::string path = QFile::encodeName(file_).toStdString();
    lines_ = isBasicLinesFile(path);
    reading_.setFuture(QtConcurrent::run(
        [path, lines = lines_] { return lines ? readBasicLinesFile(path) : readLoadFile(path); }));
}

ImageStore LoadQueue::before() const {
    ImageStore store = window_.store();
    store.FileName = QFile::encodeName(file_).toStdString();
    return store;
}

void LoadQueue::fileRead() {
    busy_.reset();
    LoadFile file = reading_.result();
    if (!file.ok()) {
        // Read first: a file that cannot be read leaves picture and text as they were.
        dialogs_.error(&window_.widget(), tr("Grafik laden"),
                       tr("Die Datei „%1“ kann nicht gelesen werden:\n%2")
                           .arg(file_, QString::fromStdString(file.failure->text)));
        done();
        return;
    }
    if (lines_) {
        // Its lines as they are, and what they draw.
        const LoadResult result = loadBasicLines(file.bytes, before(), window_.outputForm());
        if (!result.ok()) {
            dialogs_.error(&window_.widget(), tr("BASIC-Zeilen öffnen"),
                           tr("Die Datei „%1“ enthält keine BASIC-Zeilen, die sich zeigen "
                              "lassen:\n%2")
                               .arg(file_, QString::fromStdString(result.failure->text)));
        } else {
            window_.showLoad(result);
        }
        done();
        return;
    }
    if (file.needsImport) {
        importPicture(std::move(file.bytes));
        return;
    }
    window_.showLoad(loadOneBit(file.bytes, before(), window_.outputForm()));
    done();
}

void LoadQueue::importPicture(std::vector<std::uint8_t> bytes) {
    // A picture of another kind is loaded with the choices the user makes for it; its
    // decoding starts now, before the dialog is up.
    scaling_ =
        new BackgroundScaling(QFile::encodeName(file_).toStdString(), std::move(bytes), this);
    // Fitted into the columns the current form converts, on the current machine; a form switch
    // fits it anew.
    const ImportOptions offered = fittedToForm(window_.importChoices(), window_.outputForm());
    scaling_->scaled(offered);
    const std::optional<ImportOptions> chosen =
        dialogs_.adjustPicture(&window_.widget(), *scaling_, offered);
    if (!chosen) {
        // Cancelled, or the picture could not be decoded at all.
        if (const ScaledPicture* first = scaling_->done(offered); first && !first->ok()) {
            undecodable(*first);
        }
        done();
        return;
    }
    chosen_ = fittedToForm(*chosen, window_.outputForm());
    if (const ScaledPicture* scaled = scaling_->scaled(chosen_)) {
        imported(*scaled);
        return;
    }
    connect(scaling_, &BackgroundScaling::ready, this, [this] {
        if (const ScaledPicture* scaled = scaling_->done(chosen_)) {
            imported(*scaled);
        }
    });
}

void LoadQueue::imported(const ScaledPicture& scaled) {
    if (!scaled.ok()) {
        undecodable(scaled);
    } else {
        // The choices become the run's, offered again for the next picture.
        window_.importChoices() = chosen_;
        // The copies decoded for the dialog serve the other form's fit as well.
        auto source = std::make_shared<PictureImport>(scaling_->name(), scaling_->kept());
        source->keepScaled(scaled);
        window_.showLoad(loadScaled(scaled, chosen_, before(), window_.outputForm(), source));
    }
    done();
}

void LoadQueue::undecodable(const ScaledPicture& scaled) {
    dialogs_.error(&window_.widget(), tr("Grafik laden"),
                   tr("Die Datei „%1“ kann nicht als Bild gelesen werden:\n%2")
                       .arg(file_, QString::fromStdString(scaled.error)));
}

void LoadQueue::done() {
    if (scaling_ != nullptr) {
        // Perhaps inside its own signal: it goes once that has returned.
        scaling_->stop();
        scaling_->disconnect(this);
        scaling_->deleteLater();
        scaling_ = nullptr;
    }
    // The next load starts from the event loop, not from inside this one's handlers.
    QMetaObject::invokeMethod(this, &LoadQueue::next, Qt::QueuedConnection);
}

}  // namespace tamrilo
