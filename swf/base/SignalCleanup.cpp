#include "base/SignalCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int SlotCount = 64;
constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One watched name. The handler may run on any thread while another one
// changes a slot, and may neither lock nor allocate: it reads a name only
// when Version is even, and removes it only when Version is still the same
// after the copy, so that a half-written name is never taken for a file.
struct TSlot {
  std::atomic<bool> Taken{false};  // owned by a TRemovedOnSignal
  std::atomic<unsigned> Version{0};
  std::atomic<bool> Armed{false};
  std::atomic<char> Name[PATH_MAX];
};

TSlot Slots[SlotCount];

// Sets the slot's name (or none) as its only writer.
void Publish(TSlot& slot, const std::string* name)
{
  const unsigned version = slot.Version.load(std::memory_order_relaxed);
  slot.Version.store(version + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  if (name) {
    for (size_t i = 0; i < name->size(); ++i)
      slot.Name[i].store((*name)[i], std::memory_order_relaxed);
    slot.Name[name->size()].store('\0', std::memory_order_relaxed);
  }
  slot.Armed.store(name != nullptr, std::memory_order_relaxed);
  slot.Version.store(version + 2, std::memory_order_release);
}

void RemoveIfArmed(const TSlot& slot)
{
  const unsigned version = slot.Version.load(std::memory_order_acquire);
  if (version % 2 != 0 || !slot.Armed.load(std::memory_order_relaxed))
    return;
  char name[PATH_MAX];
  for (size_t i = 0; i < PATH_MAX; ++i)
    if ((name[i] = slot.Name[i].load(std::memory_order_relaxed)) == '\0')
      break;
  name[PATH_MAX - 1] = '\0';
  std::atomic_thread_fence(std::memory_order_acquire);
  if (slot.Version.load(std::memory_order_relaxed) == version)
    ::unlink(name);
}

// Installed with SA_RESETHAND: the signal's action is the default again,
// and the signal raised here is held until the handler returns, when it
// ends the program as it would have without us.
void RemoveWatchedFiles(int signal)
{
  for (const TSlot& slot : Slots)
    RemoveIfArmed(slot);
  ::raise(signal);
}

void InstallHandlers()
{
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = RemoveWatchedFiles;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : CleanedSignals)
      sigaddset(&action.sa_mask, signal);
    for (const int signal : CleanedSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
          current.sa_handler == SIG_DFL)
        ::sigaction(signal, &action, nullptr);
    }
  });
}

} // namespace

TRemovedOnSignal::TRemovedOnSignal(const std::string& fileName)
{
  if (fileName.size() >= PATH_MAX)
    return;
  InstallHandlers();
  for (int i = 0; i < SlotCount; ++i) {
    bool taken = false;
    if (Slots[i].Taken.compare_exchange_strong(taken, true, std::memory_order_acquire)) {
      FSlot = i;
      Publish(Slots[i], &fileName);
      return;
    }
  }
}

void TRemovedOnSignal::Disarm()
{
  if (FSlot < 0)
    return;
  Publish(Slots[FSlot], nullptr);
  Slots[FSlot].Taken.store(false, std::memory_order_release);
  FSlot = -1;
}
