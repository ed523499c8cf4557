/*
 * Hands rows from a producing thread to worker threads, one per lane, each lane with its own lock
 * and batches. For each row the producer calls space, writes the samples there and calls add; a
 * full batch goes to run, which gives its rows to take_ and returns the batch empty. Within a lane
 * rows are taken in the order they were added, but lanes do not wait for each other. close waits
 * for the workers and rethrows a failure, while the destructor drops what is still queued.
 */
#include "import/decode/RowPipe.h"

#include <system_error>

namespace tamrilo {

namespace {

// A batch is handed over when it holds this many rows or bytes: large enough that the threads
// seldom meet at the lock, small enough that the first batch keeps the taking thread waiting
// only briefly.
constexpr std::size_t kBatchRows = 32;
constexpr std::size_t kBatchBytes = 4 * RowPipe::kMostRowBytes;

}  // namespace

RowPipe::~RowPipe() {
    end(true);
}

bool RowPipe::start(int lanes, Take take) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    take_ = std::move(take);
    for (int k = 0; k < lanes; ++k) {
        auto lane = std::make_unique<Lane>();
        for (Batch& batch : lane->batches) {
            batch.rows.reserve(kBatchRows);
            lane->free.push_back(&batch);
        }
        // The thread refers to the Lane on the heap, which stays put when the unique_ptr moves
        // into lanes_.
        Lane& ref = *lane;
        try {
            lane->thread = std::thread([this, &ref, k] { run(ref, k); });
        } catch (const std::system_error&) {
            end(true);
            return false;
        }
        lanes_.push_back(std::move(lane));
    }
    return true;
#else
    (void)lanes;
    (void)take;
    return false;
#endif
}

void RowPipe::run(Lane& lane, int index) {
    for (;;) {
        Batch* batch = nullptr;
        bool skip = false;
        {
            std::unique_lock<std::mutex> lock(lane.mutex);
            lane.changed.wait(lock, [&] { return !lane.full.empty() || lane.closing; });
            // Closing ends the thread only once full is empty, so batches sent before are still
            // dealt with.
            if (lane.full.empty()) {
                return;
            }
            batch = lane.full.front();
            // After a failure batches are still emptied and returned, or space could wait forever
            // for a free one.
            skip = lane.dropping || lane.failure != nullptr;
        }
        if (!skip) {
            try {
                for (const Row& row : batch->rows) {
                    take_(row, index);
                }
            } catch (...) {
                const std::lock_guard<std::mutex> lock(lane.mutex);
                lane.failure = std::current_exception();
            }
        }
        {
            const std::lock_guard<std::mutex> lock(lane.mutex);
            lane.full.pop_front();
            batch->rows.clear();
            batch->used = 0;
            lane.free.push_back(batch);
        }
        lane.changed.notify_all();
    }
}

void RowPipe::send(Lane& lane) {
    {
        const std::lock_guard<std::mutex> lock(lane.mutex);
        lane.full.push_back(lane.filling);
    }
    lane.filling = nullptr;
    lane.changed.notify_all();
}

std::uint8_t* RowPipe::space(int lane, std::size_t bytes) {
    Lane& l = *lanes_[static_cast<std::size_t>(lane)];
    if (l.filling != nullptr &&
        (l.filling->rows.size() >= kBatchRows || l.filling->used + bytes > kBatchBytes)) {
        send(l);
    }
    if (l.filling == nullptr) {
        std::unique_lock<std::mutex> lock(l.mutex);
        // With no free batch the producer waits here, which bounds the memory when a worker is
        // slower.
        l.changed.wait(lock, [&] { return !l.free.empty(); });
        l.filling = l.free.back();
        l.free.pop_back();
    }
    Batch& batch = *l.filling;
    if (bytes > 0 && batch.bytes.empty()) {
        batch.bytes.resize(kBatchBytes);  // only rows that are copied need it
    }
    return batch.bytes.data() + batch.used;
}

void RowPipe::add(int lane, const Row& row, std::size_t used) {
    Lane& l = *lanes_[static_cast<std::size_t>(lane)];
    // A row with used 0 brings no bytes into the batch, so space may not have been called for it;
    // this makes sure that there is a batch to fill.
    if (used == 0) {
        space(lane, 0);
    }
    Batch& batch = *l.filling;
    batch.rows.push_back(row);
    // Kept aligned for rows of floats.
    batch.used += (used + 7) / 8 * 8;
}

void RowPipe::close() {
    end(false);
}

void RowPipe::end(bool drop) {
    for (const auto& lane : lanes_) {
        if (lane->filling != nullptr && !lane->filling->rows.empty()) {
            send(*lane);
        }
        {
            const std::lock_guard<std::mutex> lock(lane->mutex);
            lane->closing = true;
            lane->dropping = lane->dropping || drop;
        }
        lane->changed.notify_all();
    }
    // Every thread is joined before anything is thrown, since destroying a joinable thread ends
    // the program.
    std::exception_ptr failure;
    for (const auto& lane : lanes_) {
        if (lane->thread.joinable()) {
            lane->thread.join();
        }
        if (failure == nullptr) {
            failure = lane->failure;
        }
    }
    // With no lanes left, the destructor's own call after close finds nothing to do.
    lanes_.clear();
    if (failure != nullptr && !drop) {
        std::rethrow_exception(failure);
    }
}

}  // namespace tamrilo
