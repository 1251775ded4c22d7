#pragma once

#include <cstddef>
#include <functional>

namespace ardo {

// Runs work(i) for every i below count, spread over up to mostThreads threads (this one
// among them), each given leastEach items at least, so that a short list is not split at
// all. Items are handed out one at a time as the threads come for them. Returns once every
// item is done; work must not throw.
void InParallel(std::size_t count, std::size_t mostThreads, std::size_t leastEach,
                const std::function<void(std::size_t)>& work);

}  // namespace ardo
