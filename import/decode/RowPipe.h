// Hands a decoder's rows to one or two threads that turn them grey and add them up while the
// decoder decodes the next ones. Each thread takes its rows in the order they were handed over,
// so every sum is built in exactly the order the decoder's own thread would build it. The rows
// travel in batches through a few buffers that are used over and over, so that a picture costs
// no memory beyond them.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tamrilo {

class RowPipe {
  public:
    // A row as the taking thread sees it; `bytes` lie in a batch or in memory that outlives the
    // pipe.
    struct Row {
        std::uint32_t y = 0, count = 0, x0 = 0, step = 1;
        const std::uint8_t* bytes = nullptr;
        int form = 0;  // what the bytes are, for the one who takes them
        int bytesPerSample = 1;
    };
    // Runs on lane's thread for each of its rows.
    using Take = std::function<void(const Row&, int lane)>;

    // The most bytes of one row that travel through a batch: a longer row is not worth a second
    // thread's buffers.
    static constexpr std::size_t kMostRowBytes = 128u << 10;

    RowPipe() = default;
    RowPipe(const RowPipe&) = delete;
    RowPipe& operator=(const RowPipe&) = delete;
    // Without close(): the rows not yet taken are dropped.
    ~RowPipe();

    // Starts a thread for each of `lanes`; false, with none running, where the build or
    // the system has no thread to give.
    bool start(int lanes, Take take);
    int lanes() const { return static_cast<int>(lanes_.size()); }

    // Space for `bytes` (at most kMostRowBytes) in the batch lane fills, valid until the next
    // call for that lane; add() then hands over what was written there.
    std::uint8_t* space(int lane, std::size_t bytes);
    // row.bytes lie in the space last given for the lane (`used` of its bytes), or outlive the
    // pipe (used 0).
    void add(int lane, const Row& row, std::size_t used);

    // Waits until every row is taken and the threads have ended; rethrows what a taking thread
    // threw (the rows after it were not taken).
    void close();

  private:
    struct Batch {
        std::vector<std::uint8_t> bytes;
        std::size_t used = 0;
        std::vector<Row> rows;
    };
    struct Lane {
        std::array<Batch, 3> batches;
        std::vector<Batch*> free;
        std::deque<Batch*> full;
        Batch* filling = nullptr;
        bool closing = false;
        bool dropping = false;
        std::exception_ptr failure;
        std::mutex mutex;
        std::condition_variable changed;
        std::thread thread;
    };
    void run(Lane& lane, int index);
    void send(Lane& lane);
    void end(bool drop);

    Take take_;
    std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace tamrilo
