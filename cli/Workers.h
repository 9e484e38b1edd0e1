// Work spread over threads: how many (the -j option), and one pool that
// makes results on worker threads and hands them to the calling thread,
// either in the order of the items or as they are finished.
#pragma once

#include "CommandLine.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

// The -j N option: N workers, from 1 to 1024; all cores when it is not given.
unsigned WorkerCount(const TCommandLine& line);

// The order in which the pool hands results over.
enum class TDelivery {
  InOrder,     // item i only once every item before it is taken
  AsFinished,  // any finished item, whatever came before it
};

struct TPoolSettings {
  unsigned Workers = 1;
  // At most this many items started but not yet taken: results never pile
  // up without bound when take is slower than the workers. SIZE_MAX for no
  // bound, where results are small.
  size_t Window = SIZE_MAX;
  TDelivery Delivery = TDelivery::InOrder;
};

// Runs make(i) for every i from 0 to count - 1 on worker threads and
// take(i, result) on the calling thread, each as soon as the delivery order
// allows. Items are started in the order of i. When make or take throws, the
// workers stop after their current item, and the error passes on from here
// once they are joined (an error of make when its item's turn comes).
template <typename TResult, typename Make, typename Take>
void RunOnWorkers(size_t count, const TPoolSettings& settings, Make make, Take take)
{
  using TOutcome = std::variant<TResult, std::exception_ptr>;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<size_t, TOutcome> finished;  // made, not yet taken
  size_t started = 0;
  size_t taken = 0;
  bool stopping = false;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || started == count || started - taken < settings.Window; });
      if (stopping || started == count)
        return;
      const size_t i = started++;
      lock.unlock();
      TOutcome outcome = [&]() -> TOutcome {
        try {
          return TOutcome(std::in_place_index<0>, make(i));
        } catch (...) {
          return TOutcome(std::in_place_index<1>, std::current_exception());
        }
      }();
      lock.lock();
      finished.emplace(i, std::move(outcome));
      changed.notify_all();
    }
  };
  // Declared after everything the workers use, so that the threads are
  // joined before it goes; it stops them first, on every way out.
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
  for (size_t i = 0; i < std::min<size_t>(settings.Workers, count); ++i)
    threads.emplace_back(work);

  // Finished items are kept by index, so the next to take is the first
  // one; in order it must also be the next of all.
  const auto ready = [&] {
    return !finished.empty() &&
           (settings.Delivery == TDelivery::AsFinished || finished.begin()->first == taken);
  };
  while (taken < count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, ready);
    const auto next = finished.begin();
    const size_t i = next->first;
    TOutcome outcome = std::move(next->second);
    finished.erase(next);
    ++taken;
    lock.unlock();
    changed.notify_all();
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
      std::rethrow_exception(*error);
    take(i, std::get<TResult>(std::move(outcome)));
  }
}
