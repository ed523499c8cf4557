// A picture being imported, decoded and scaled off the UI thread for the fit that is asked for:
// one fit at a time, each once. Asking for another fit while one is being scaled stops that
// one, and a stop ends the work as soon as the decoder next looks. While a fit is being
// scaled the cursor shows that the program is busy.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BusyCursor.h"
#include "import/Import.h"

namespace tamrilo {

class BackgroundScaling : public QObject {
    Q_OBJECT

  public:
    // `file`: the picture's bytes, read whole; `name`: what messages call it.
    BackgroundScaling(std::string name, std::vector<std::uint8_t> file, QObject* parent = nullptr);
    // Stops the work in progress; the worker ends on its own and its result is dropped.
    ~BackgroundScaling() override;

    const std::string& name() const { return name_; }

    // The picture scaled for `fit`; nullptr while that is being prepared: it is asked for
    // then, and ready(fit) follows.
    const ScaledPicture* scaled(Fit fit);
    // What is done for `fit` so far, without asking for it.
    const ScaledPicture* done(Fit fit) const { return done_[index(fit)].get(); }
    // Stops the work in progress and asks for nothing more: the picture is not wanted.
    void stop();

  signals:
    void ready(tamrilo::Fit fit);

  private:
    static std::size_t index(Fit fit) { return static_cast<std::size_t>(fit); }
    void start(Fit fit);
    void finished();

    std::string name_;
    std::shared_ptr<const std::vector<std::uint8_t>> file_;  // shared with the worker
    std::array<std::unique_ptr<ScaledPicture>, 4> done_;
    std::optional<Fit> running_;
    std::optional<Fit> wanted_;
    bool stopped_ = false;
    std::shared_ptr<std::atomic<bool>> stopRunning_;  // the stop request of the one running
    QFutureWatcher<ScaledPicture> watcher_;
    std::optional<BusyCursor> busy_;
};

}  // namespace tamrilo
