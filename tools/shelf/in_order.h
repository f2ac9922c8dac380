#pragma once
// Work on many items with several threads, its results taken in the items' order: what makes the
// shelf's output the same whatever the number of threads.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace shelf {

// Runs work(i) for every i in [0, count) on `jobs` threads, and take(i, result) for each in the
// order of i, one at a time. At most a few results per thread wait to be taken, so the memory
// stays that of a few items. The first exception of either stops the rest and is thrown here.
template <typename Result>
void InOrder(size_t count, unsigned jobs, const std::function<Result(size_t)>& work,
             const std::function<void(size_t, Result&)>& take) {
  if (jobs <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) {
      Result result = work(i);
      take(i, result);
    }
    return;
  }
  const size_t window = size_t{4} * jobs;
  std::mutex mutex;
  std::condition_variable moved;
  size_t next = 0, taken = 0;
  std::map<size_t, Result> done;
  std::exception_ptr failure;
  const auto fail = [&] {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
    moved.notify_all();
  };
  const auto run = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        moved.wait(lock, [&] { return failure || next >= count || next < taken + window; });
        if (failure || next >= count) return;
        i = next++;
      }
      Result result;
      try {
        result = work(i);
      } catch (...) {
        return fail();
      }
      std::unique_lock lock(mutex);
      done.emplace(i, std::move(result));
      // Whoever holds the next result to take takes it, and those after it that are done.
      while (!failure && done.contains(taken)) {
        auto node = done.extract(taken);
        lock.unlock();
        try {
          take(node.key(), node.mapped());
        } catch (...) {
          return fail();
        }
        lock.lock();
        ++taken;
        moved.notify_all();
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < jobs; ++k) threads.emplace_back(run);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace shelf
