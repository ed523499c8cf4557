// A picture being imported, decoded and scaled off the UI thread for the fit and orientation
// that are asked for: one scaling at a time, each once (tone, tone controls and rendering work
// on a scaling's values alone). Asking for another while one is being scaled stops that one,
// and a stop ends the work as soon as the decoder next looks. While a fit is being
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
#include "import/KeptPicture.h"

namespace tamrilo {

class BackgroundScaling : public QObject {
    Q_OBJECT

  public:
    // `file`: the picture's bytes, read whole; `name`: what messages call it.
    BackgroundScaling(std::string name, std::vector<std::uint8_t> file, QObject* parent = nullptr);
    // Stops the work in progress; the worker ends on its own and its result is dropped.
    ~BackgroundScaling() override;

    const std::string& name() const { return name_; }
    // The picture's bytes, for a load that keeps them to fit the picture anew later.
    const std::shared_ptr<const std::vector<std::uint8_t>>& file() const { return kept_->bytes(); }
    // The picture as decoded and kept, for a load that fits it anew later without a decode.
    const std::shared_ptr<KeptPicture>& kept() const { return kept_; }

    // The picture scaled for the choices' fit and orientation; nullptr while that is being
    // prepared: it is asked for then, and ready() follows.
    const ScaledPicture* scaled(const ImportOptions& choices);
    // What is done for those so far, without asking for it.
    const ScaledPicture* done(const ImportOptions& choices) const {
        const ScaledPicture* picture = done_[index(choices)].get();
        return picture != nullptr && placedAs(*picture, choices) ? picture : nullptr;
    }
    // Stops the work in progress and asks for nothing more: the picture is not wanted.
    void stop();

  signals:
    // A scaling has been finished.
    void ready();

  private:
    // Each machine, area (the forms' two widths), fit, rotation and pair of flips has a place of
    // its own.
    static constexpr std::size_t kScalings = std::size(kMachines) * 2 * 4 * 4 * 2 * 2;
    static std::size_t index(const ImportOptions& c) {
        std::size_t n = static_cast<std::size_t>(c.machine);
        n = n * 2 + (c.areaWidth >= machineOf(c.machine).width ? 1 : 0);
        n = n * 4 + static_cast<std::size_t>(c.fit);
        n = n * 4 + static_cast<std::size_t>(c.rotation);
        n = n * 2 + (c.flipHorizontal ? 1 : 0);
        return n * 2 + (c.flipVertical ? 1 : 0);
    }
    void start(const ImportOptions& choices);
    void finished();

    std::string name_;
    // Decoded once and kept for every fit and turn; shared with the worker, one at a time.
    std::shared_ptr<KeptPicture> kept_;
    std::array<std::unique_ptr<ScaledPicture>, kScalings> done_;
    std::optional<ImportOptions> running_;
    std::optional<ImportOptions> wanted_;
    bool stopped_ = false;
    std::shared_ptr<std::atomic<bool>> stopRunning_;  // the stop request of the one running
    QFutureWatcher<ScaledPicture> watcher_;
    std::optional<BusyCursor> busy_;
};

}  // namespace tamrilo
