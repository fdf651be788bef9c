#include "platform/codecs/files/pending_temporaries.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

// Far more than the stores that ever run at once; a slot costs a file name's bytes.
constexpr int kSlotCount = 128;

enum SlotState : int {
  kFree,
  kFilling,   // claimed by a store, name being written: nothing to remove yet
  kCreating,  // the store may be making the file right now
  kPending,   // the file may exist under the slot's name
  kRemoving,  // taken by a signal handler, which unlinks it and ends the process
};

struct Slot {
  std::atomic<int> state{kFree};
  int folder = -1;
  char name[NAME_MAX + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the states");

Slot slots[kSlotCount];

// Set by the first ending signal: from then on no store begins to make a file.
std::atomic<bool> ending{false};

// How long a handler waits for another thread's file to be made, so that it can remove it.
// Bounded because the slot may be its own thread's, interrupted in the middle.
constexpr long kCreationWaitNanoseconds = 1'000'000'000;

long NanosecondsSince(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void RemovePendingAndEnd(int signal) {
  const int saved_errno = errno;
  // Other threads go on while this runs: a store that has not yet begun a file sees `ending`
  // and makes none; one that has may be making it, and is waited for.
  ending.store(true);
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (Slot& slot : slots) {
    int state = slot.state.load();
    while ((state == kFilling || state == kCreating) &&
           NanosecondsSince(start) < kCreationWaitNanoseconds)
      state = slot.state.load();
    // A file being made past the wait is this thread's own, interrupted: remove what exists.
    if (state == kCreating || state == kPending) {
      if (slot.state.compare_exchange_strong(state, kRemoving))
        ::unlinkat(slot.folder, slot.name, 0);
    }
  }
  // The default action then ends the process once this handler returns (the signal stays
  // blocked until then), with the status the signal itself would have given.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal, &default_action, nullptr);
  ::raise(signal);
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction removing {};
  removing.sa_handler = RemovePendingAndEnd;
  // One handler at a time: a second ending signal must not end the process while the first
  // one's handler is still removing files.
  sigemptyset(&removing.sa_mask);
  for (int signal : kEndingSignals)
    sigaddset(&removing.sa_mask, signal);
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0)
      continue;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
      ::sigaction(signal, &removing, nullptr);
  }
}

}  // namespace

bool PendingTemporary::Register(int folder, const std::string& name) {
  Forget();
  if (name.empty() || name.size() > NAME_MAX)
    return false;
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  for (int index = 0; index < kSlotCount; ++index) {
    Slot& slot = slots[index];
    int free = kFree;
    if (!slot.state.compare_exchange_strong(free, kFilling))
      continue;
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(kCreating);
    slot_ = index;
    // The process is ending: the handler may have passed this slot already, so no file is
    // made. The handler's own signal ends this thread too.
    if (ending.load()) {
      for (;;)
        ::pause();
    }
    return true;
  }
  return false;
}

void PendingTemporary::Created() {
  if (slot_ < 0)
    return;
  int creating = kCreating;
  slots[slot_].state.compare_exchange_strong(creating, kPending);
}

bool PendingTemporary::Forget() {
  if (slot_ < 0)
    return true;
  Slot& slot = slots[slot_];
  slot_ = -1;
  int state = slot.state.load();
  while (state == kCreating || state == kPending) {
    if (slot.state.compare_exchange_weak(state, kFree))
      return true;
  }
  return false;
}
