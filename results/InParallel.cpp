#include "results/InParallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ardo {

void InParallel(std::size_t count, std::size_t mostThreads, std::size_t leastEach,
                const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto takeItems = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::jthread> helpers;
    const std::size_t threads = std::min(mostThreads, count / std::max<std::size_t>(leastEach, 1));
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(takeItems);
    takeItems();
}

}  // namespace ardo
