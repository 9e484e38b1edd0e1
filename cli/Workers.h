// Work spread over threads: how many (the -j option), and one pool that
// makes results on worker threads and takes them one at a time, either in
// the order of the items or as they are finished.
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

// Runs make(i) for every i from 0 to count - 1 on the given number of
// workers, the calling thread among them (one worker starts no thread), and
// take(i, result) for each result as soon as the delivery order allows.
// Items are started in the order of i. Whoever finishes an item takes what
// is ready, so that no thread waits to hand a result over; take is never
// called twice at once, but it may be called on any of the workers. When
// make or take throws, the workers stop after their current item, nothing
// more is taken (an error of make counts when its item's turn comes), and
// the first error passes on from here once every worker is done.
template <typename TResult, typename Make, typename Take>
void RunOnWorkers(size_t count, const TPoolSettings& settings, Make make, Take take)
{
  using TOutcome = std::variant<TResult, std::exception_ptr>;
  std::mutex mutex;
  std::condition_variable roomMade;     // for workers that wait for the window
  std::map<size_t, TOutcome> finished;  // made, not yet taken; by index, so the first is next
  size_t started = 0;
  size_t taken = 0;
  bool taking = false;         // a worker is taking results; the others leave them to it
  std::exception_ptr failure;  // the first error: from then on nothing is started or taken

  const auto ready = [&] {
    return !finished.empty() &&
           (settings.Delivery == TDelivery::AsFinished || finished.begin()->first == taken);
  };
  // Takes results while there are ready ones; called and left with the lock held.
  const auto takeReady = [&](std::unique_lock<std::mutex>& lock) {
    taking = true;
    while (!failure && ready()) {
      const auto next = finished.begin();
      const size_t i = next->first;
      TOutcome outcome = std::move(next->second);
      finished.erase(next);
      ++taken;
      lock.unlock();
      roomMade.notify_all();
      std::exception_ptr error;
      if (auto* failed = std::get_if<std::exception_ptr>(&outcome)) {
        error = *failed;
      } else {
        try {
          take(i, std::get<TResult>(std::move(outcome)));
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      if (error && !failure)
        failure = error;
    }
    taking = false;
  };
  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      roomMade.wait(lock, [&] { return failure || started == count || started - taken < settings.Window; });
      if (failure || started == count)
        break;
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
      if (!taking)
        takeReady(lock);
    }
    lock.unlock();
    roomMade.notify_all();  // a failure ends the wait of the others
  };

  {
    std::vector<std::jthread> threads;
    try {
      for (size_t i = 1; i < std::min<size_t>(settings.Workers, count); ++i)
        threads.emplace_back(work);
    } catch (...) {
      const std::lock_guard lock(mutex);
      failure = std::current_exception();
    }
    work();
  }  // every worker joined
  if (failure)
    std::rethrow_exception(failure);
}
