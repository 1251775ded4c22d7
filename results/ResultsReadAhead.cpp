#include "results/ResultsReadAhead.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ardo {

namespace {

// Results handed on together, and how many batches there are in all: one being read, one
// being taken, and room between them for the two to keep apart.
constexpr std::size_t kBatchSize = 256;
constexpr std::size_t kBatches = 4;

// Events kept from batch to batch, so that each takes the next result's texts in the room
// it has already.
struct Batch {
    std::vector<ResultEvent> events;
    std::size_t used = 0;
};

// Thrown into the reading when the taker has given up.
struct TakerGone {};

}  // namespace

void ResultsReadAhead::ForEach(const EachResult& results,
                               const std::function<void(const ResultEvent&)>& take) {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> read;                  // in their order, for the taker
    std::vector<Batch> spare(kBatches - 1);  // for the reader to fill
    bool finished = false;
    bool takerGone = false;
    std::exception_ptr failure;

    std::jthread reader([&] {
        Batch batch;
        const auto handOn = [&] {
            std::unique_lock lock(mutex);
            read.push_back(std::exchange(batch, Batch()));
            changed.notify_all();
            changed.wait(lock, [&] { return takerGone || !spare.empty(); });
            if (takerGone) throw TakerGone();
            batch = std::move(spare.back());
            spare.pop_back();
            batch.used = 0;
        };
        try {
            results([&](const ResultEvent& event) {
                if (batch.used == batch.events.size()) batch.events.emplace_back();
                batch.events[batch.used++] = event;
                if (batch.used == kBatchSize) handOn();
            });
        } catch (const TakerGone&) {
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        if (batch.used > 0) read.push_back(std::move(batch));
        finished = true;
        changed.notify_all();
    });

    try {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return finished || !read.empty(); });
                if (read.empty()) break;
                batch = std::move(read.front());
                read.pop_front();
            }
            for (std::size_t i = 0; i < batch.used; ++i) take(batch.events[i]);
            const std::lock_guard lock(mutex);
            spare.push_back(std::move(batch));
            changed.notify_all();
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            takerGone = true;
            changed.notify_all();
        }
        reader.join();
        throw;
    }
    reader.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace ardo
