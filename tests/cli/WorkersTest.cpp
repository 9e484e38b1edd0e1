// The worker pool of scan and export --all: every item made once and taken
// once, one take at a time, in order when asked, within the window, and
// errors passed on to the caller.
#include "CaseNames.h"
#include "Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct TPoolCase {
  size_t Count;
  unsigned Workers;
};

class WorkerPoolOrder : public testing::TestWithParam<TPoolCase> {};

// Later items finish first, yet are taken in the order of the items, and
// never two at once.
TEST_P(WorkerPoolOrder, InOrderTakesEveryItemInTurn)
{
  const size_t count = GetParam().Count;
  const unsigned workers = GetParam().Workers;
  std::atomic<int> taking = 0;
  std::vector<size_t> taken;
  RunOnWorkers<std::string>(
      count, {workers, 2 * size_t{workers}, TDelivery::InOrder},
      [&](size_t i) {
        std::this_thread::sleep_for(std::chrono::microseconds((count - i) % 7 * 200));
        return std::to_string(i * i);
      },
      [&](size_t i, std::string result) {
        EXPECT_EQ(++taking, 1) << "two takes at once";
        EXPECT_EQ(result, std::to_string(i * i));
        taken.push_back(i);
        std::this_thread::sleep_for(std::chrono::microseconds(i % 3 * 100));
        --taking;
      });
  std::vector<size_t> expected(count);
  for (size_t i = 0; i < count; ++i)
    expected[i] = i;
  EXPECT_EQ(taken, expected);
}

INSTANTIATE_TEST_SUITE_P(Pools, WorkerPoolOrder,
                         testing::Values(TPoolCase{0, 4}, TPoolCase{1, 4}, TPoolCase{40, 1},
                                         TPoolCase{40, 3}, TPoolCase{40, 64}),
                         NamedBy([](const TPoolCase& pool) {
                           return std::to_string(pool.Count) + " items " + std::to_string(pool.Workers) + " workers";
                         }));

// Item 0 waits until item 1 is taken: only a pool that does not hold
// finished items back for the ones before them gets through.
TEST(WorkerPool, AsFinishedTakesWhateverIsDone)
{
  std::promise<void> oneTaken;
  std::shared_future<void> oneIsTaken = oneTaken.get_future().share();
  std::vector<size_t> taken;
  RunOnWorkers<size_t>(
      6, {2, SIZE_MAX, TDelivery::AsFinished},
      [&](size_t i) {
        if (i == 0) {
          EXPECT_EQ(oneIsTaken.wait_for(10s), std::future_status::ready) << "item 1 was held back";
        }
        return i;
      },
      [&](size_t i, size_t result) {
        EXPECT_EQ(result, i);
        taken.push_back(i);
        if (i == 1)
          oneTaken.set_value();
      });
  ASSERT_EQ(taken.size(), 6u);
  EXPECT_LT(std::find(taken.begin(), taken.end(), 1) - taken.begin(),
            std::find(taken.begin(), taken.end(), 0) - taken.begin());
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

// Fast workers and a slow taker: no more items are started than the
// window allows beyond those taken.
TEST(WorkerPool, StartsNoMoreThanTheWindowAhead)
{
  for (const TDelivery delivery : {TDelivery::InOrder, TDelivery::AsFinished}) {
    constexpr size_t Window = 3;
    std::atomic<size_t> started = 0;
    size_t takenCount = 0;
    size_t mostAhead = 0;
    RunOnWorkers<size_t>(
        30, {4, Window, delivery}, [&](size_t i) { return ++started, i; },
        [&](size_t, size_t) {
          ++takenCount;
          mostAhead = std::max(mostAhead, started.load() - takenCount);
          std::this_thread::sleep_for(1ms);
        });
    EXPECT_EQ(takenCount, 30u);
    EXPECT_LE(mostAhead, Window);
  }
}

struct TThrowCase {
  const char* Name;
  bool InMake;  // else in take
};

class WorkerPoolErrors : public testing::TestWithParam<TThrowCase> {};

// The error reaches the caller; nothing is taken after it, and the
// workers stop instead of making every item.
TEST_P(WorkerPoolErrors, PassOnAndStopTheWorkers)
{
  constexpr size_t Failing = 5;
  std::atomic<size_t> made = 0;
  std::vector<size_t> taken;
  const auto run = [&] {
    RunOnWorkers<size_t>(
        1000, {3, 6, TDelivery::InOrder},
        [&](size_t i) {
          ++made;
          if (GetParam().InMake && i == Failing)
            throw std::runtime_error("item 5 failed");
          return i;
        },
        [&](size_t i, size_t) {
          if (!GetParam().InMake && i == Failing)
            throw std::runtime_error("item 5 failed");
          taken.push_back(i);
        });
  };
  try {
    run();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "item 5 failed");
  }
  EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_LT(made.load(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Pools, WorkerPoolErrors,
                         testing::Values(TThrowCase{"Make", true}, TThrowCase{"Take", false}),
                         NamedBy(&TThrowCase::Name));

} // namespace
