#include "app/BackgroundScaling.h"

#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace tamrilo {

BackgroundScaling::BackgroundScaling(std::string name, std::vector<std::uint8_t> file,
                                     QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      kept_(std::make_shared<KeptPicture>(
          std::make_shared<const std::vector<std::uint8_t>>(std::move(file)))) {
    connect(&watcher_, &QFutureWatcherBase::finished, this, &BackgroundScaling::finished);
}

BackgroundScaling::~BackgroundScaling() {
    stop();
}

const ScaledPicture* BackgroundScaling::scaled(const ImportOptions& choices) {
    if (const ScaledPicture* picture = done(choices)) {
        return picture;
    }
    if (stopped_) {
        return nullptr;
    }
    wanted_ = choices;
    if (!running_) {
        start(choices);
    } else if (index(*running_) != index(choices) || running_->zoom != choices.zoom ||
               running_->shiftX != choices.shiftX || running_->shiftY != choices.shiftY) {
        stopRunning_->store(true);  // of no use now; the scaling wanted follows it
    }
    return nullptr;
}

void BackgroundScaling::stop() {
    stopped_ = true;
    wanted_.reset();
    if (stopRunning_) {
        stopRunning_->store(true);
    }
    busy_.reset();
}

void BackgroundScaling::start(const ImportOptions& choices) {
    running_ = choices;
    stopRunning_ = std::make_shared<std::atomic<bool>>(false);
    busy_.emplace();
    // The worker holds its own references to the picture and its stop request: it may outlive
    // this object.
    watcher_.setFuture(QtConcurrent::run([kept = kept_, stop = stopRunning_, choices] {
        return kept->scaled(choices, stop.get());
    }));
}

void BackgroundScaling::finished() {
    const ImportOptions finishedFor = *running_;
    running_.reset();
    busy_.reset();
    ScaledPicture result = watcher_.result();
    if (stopped_) {
        return;
    }
    // One stopped for another is scaled anew if it is asked for again.
    if (!result.cancelled) {
        done_[index(finishedFor)] = std::make_unique<ScaledPicture>(std::move(result));
    }
    // The scaling asked for meanwhile.
    if (wanted_ && !done(*wanted_)) {
        start(*wanted_);
    }
    emit ready();
}

}  // namespace tamrilo
