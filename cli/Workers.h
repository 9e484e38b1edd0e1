// Work spread over threads: how many (the -j option), and a pool that hands
// the results back in order.
#pragma once

#include "CommandLine.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The -j N option: N workers, from 1 to 1024; all cores when it is not given.
unsigned WorkerCount(const TCommandLine& line);

// Runs make(i) for every i from 0 to count - 1 on workers threads and
// take(i, result) on the calling thread, in the order of i, each as soon as
// its result and all before it are there. A worker starts item i only once
// take has had every item before i - window: results never pile up without
// bound when take is slower than the workers. make must not throw; when take
// throws, the workers stop after their current item and the error passes on.
template <typename TResult, typename Make, typename Take>
void RunInOrder(size_t count, unsigned workers, size_t window, Make make, Take take)
{
  std::mutex mutex;
  std::condition_variable changed;
  std::map<size_t, TResult> finished;  // made, not yet taken
  size_t started = 0;
  size_t taken = 0;
  bool stopping = false;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || started == count || started < taken + window; });
      if (stopping || started == count)
        return;
      const size_t i = started++;
      lock.unlock();
      TResult result = make(i);
      lock.lock();
      finished.emplace(i, std::move(result));
      changed.notify_all();
    }
  };
  // Declared after everything the workers use, so that the threads are
  // joined before it goes.
  struct TStopper {
    std::mutex& Mutex;
    std::condition_variable& Changed;
    bool& Stopping;
    ~TStopper()
    {
      {
        const std::lock_guard lock(Mutex);
        Stopping = true;
      }
      Changed.notify_all();
    }
  };
  std::vector<std::jthread> threads;
  const TStopper stopper{mutex, changed, stopping};
  for (size_t i = 0; i < std::min<size_t>(workers, count); ++i)
    threads.emplace_back(work);

  for (size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return finished.count(i) > 0; });
    const auto found = finished.find(i);
    TResult result = std::move(found->second);
    finished.erase(found);
    ++taken;
    lock.unlock();
    changed.notify_all();
    take(i, std::move(result));
  }
}
