#include "OrderedWriter.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrinel::engine {

namespace {

// A block aims at this many bytes: large writes keep pipes and files fast,
// and a block is what one thread holds at a time.
constexpr std::size_t BlockBytes = std::size_t(512) << 10;
constexpr std::uint64_t FirstBlockRecords = 1024;
constexpr std::uint64_t MaxBlockRecords = 1 << 16;
// Each thread holds a block of its own while it works, so the threads are
// capped to keep a run's memory bounded whatever it asks for: well past the
// point where the one writing thread, not the making ones, sets the pace.
constexpr unsigned MaxThreads = 64;

// Emptied for the next records, with room for a block and a little more, so
// that it never grows by doubling.
void MakeReady(TBlock& block) {
    block.Clear();
    block.bytes.reserve(BlockBytes + BlockBytes / 4);
}

// How many records the next block takes, from the bytes a record has taken so far.
class TBlockSizer {
public:
    std::uint64_t Next() const { return records_; }
    void Made(std::uint64_t records, std::size_t bytes) {
        if (records == 0 || bytes == 0)
            return;
        const std::uint64_t perRecord = std::max<std::uint64_t>(1, bytes / records);
        records_ = std::clamp<std::uint64_t>(BlockBytes / perRecord, 16, MaxBlockRecords);
    }

private:
    std::uint64_t records_ = FirstBlockRecords;
};

void WriteOnOneThread(const TBlockMaker& make, const TStretch& stretch,
                      const TWriteSettings& settings, TBlockSink& sink) {
    TBlockSizer sizer;
    TBlock block;
    for (std::uint64_t first = stretch.first; first < stretch.last;) {
        // Not first + Next(): near 2^64 that would wrap.
        const std::uint64_t last = first + std::min(sizer.Next(), stretch.last - first);
        MakeReady(block);
        make(block, first, last);
        sizer.Made(last - first, block.bytes.size());
        sink.Write(block);
        first = last;
        if (settings.progress)
            settings.progress(first - stretch.first);
    }
}

// Workers take the next stretch of records in turn and fill a slot of a ring;
// the calling thread writes the slots in turn. A slot is taken again only
// once written, so at most one block per thread and the one being written
// are held at once.
class TParallelWriter {
public:
    TParallelWriter(const TBlockMaker& make, const TStretch& stretch,
                    const TWriteSettings& settings, TBlockSink& sink)
        : make_(make), stretch_(stretch), settings_(settings), sink_(sink),
          threads_(std::min(settings.threads, MaxThreads)), slots_(threads_ + 1),
          next_(stretch.first) {}

    void Run() {
        std::vector<std::jthread> workers;
        for (unsigned i = 0; i < threads_; ++i)
            workers.emplace_back([this] { Work(); });
        try {
            WriteInOrder();
        } catch (...) {
            Stop(std::current_exception());
        }
        workers.clear(); // joins
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    struct TSlot {
        TBlock block;
        std::uint64_t records = 0;
        bool ready = false;
    };

    void Work() {
        try {
            for (;;) {
                std::uint64_t sequence = 0, first = 0, last = 0;
                {
                    std::unique_lock lock(mutex_);
                    slotFree_.wait(
                        lock, [this] { return stopped_ || claimed_ - written_ < slots_.size(); });
                    if (stopped_ || next_ >= stretch_.last)
                        return;
                    sequence = claimed_++;
                    first = next_;
                    last = first + std::min(sizer_.Next(), stretch_.last - first);
                    next_ = last;
                }
                TSlot& slot = slots_[sequence % slots_.size()];
                MakeReady(slot.block);
                make_(slot.block, first, last);
                const std::lock_guard lock(mutex_);
                sizer_.Made(last - first, slot.block.bytes.size());
                slot.records = last - first;
                slot.ready = true;
                slotReady_.notify_all();
            }
        } catch (...) {
            Stop(std::current_exception());
        }
    }

    void WriteInOrder() {
        TBlock block;
        std::uint64_t done = 0;
        const std::uint64_t total = stretch_.last - stretch_.first;
        while (done < total) {
            TSlot& slot = slots_[written_ % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                slotReady_.wait(lock, [&] { return stopped_ || slot.ready; });
                if (stopped_)
                    return;
                std::swap(block, slot.block);
                done += slot.records;
                slot.ready = false;
                ++written_;
                slotFree_.notify_all();
            }
            sink_.Write(block);
            if (settings_.progress)
                settings_.progress(done);
        }
    }

    void Stop(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = failure;
        stopped_ = true;
        slotFree_.notify_all();
        slotReady_.notify_all();
    }

    const TBlockMaker& make_;
    const TStretch& stretch_;
    const TWriteSettings& settings_;
    TBlockSink& sink_;
    const unsigned threads_;
    std::vector<TSlot> slots_;

    std::mutex mutex_;
    std::condition_variable slotFree_;
    std::condition_variable slotReady_;
    std::uint64_t next_;
    std::uint64_t claimed_ = 0;
    std::uint64_t written_ = 0;
    TBlockSizer sizer_;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

} // namespace

void WriteBlocks(const TBlockMaker& make, const TStretch& stretch, const TWriteSettings& settings,
                 TBlockSink& sink) {
    // Short runs are not worth starting threads for.
    if (settings.threads <= 1 || stretch.last - stretch.first <= FirstBlockRecords)
        WriteOnOneThread(make, stretch, settings, sink);
    else
        TParallelWriter(make, stretch, settings, sink).Run();
}

} // namespace tavrinel::engine
