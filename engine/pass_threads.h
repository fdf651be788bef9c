#pragma once
// The threads that the fast passes share their rows with: a pool of the engine's own, one
// thread fewer than the processors this process may run on (the caller is the last one);
// OMP_NUM_THREADS, where set to a number, limits them as it limits every parallel part.
//
// Idle workers sleep. A worker woken from sleep takes tens of microseconds and more to run
// again (the system has to schedule it, its processor may be in a deep idle state at a low
// clock), so a timed enlargement first makes them ready: while a PassThreadsReady lives, the
// workers spin on their processors and start a pass at once. They go back to sleep when it
// ends, so that nothing spins while the program waits for the user, and no core is taken
// from other programs or from the threads still working.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// Processors this process may use for passes: OMP_NUM_THREADS where it starts with a positive
// number, else the processors the process may run on.
unsigned PassThreadCount();

// Starts the workers now, so that neither their creation nor their first wake-up falls inside
// an enlargement. Each program calls this once at start-up, after the kernel set is chosen;
// without it the workers start at the first parallel pass.
void StartPassThreads();

// While one lives, the idle workers that a pass on `threads` threads would use spin rather
// than sleep. Its constructor returns once they are awake and spinning.
class PassThreadsReady {
 public:
  explicit PassThreadsReady(unsigned threads);
  ~PassThreadsReady();
  PassThreadsReady(const PassThreadsReady&) = delete;
  PassThreadsReady& operator=(const PassThreadsReady&) = delete;

 private:
  bool held_;
  unsigned previous_;  // the workers that spun before
};

// A body that RunOnPassThreads calls with an index; it must not throw.
class PassBody {
 public:
  template <class Body, class = std::enable_if_t<!std::is_same_v<std::decay_t<Body>, PassBody>>>
  PassBody(Body&& body)  // NOLINT: a view of the caller's callable, alive through the call
      : object_(const_cast<void*>(static_cast<const void*>(&body))),
        call_([](void* object, std::size_t index) noexcept {
          (*static_cast<std::remove_reference_t<Body>*>(object))(index);
        }) {}
  void operator()(std::size_t index) const noexcept { call_(object_, index); }

 private:
  void* object_;
  void (*call_)(void*, std::size_t) noexcept;
};

// Calls body(k) once for every k from 0 to count - 1 on up to `threads` threads, the calling
// one included: each thread takes the next index as it becomes free, in ascending order.
// Returns when every call has returned. A worker that has not started by the time the indices
// run out takes no part, so a pass never waits for a worker the system gives no processor. Each
// worker first takes the calling thread's floating-point mode. With one thread, or while another
// thread is running passes, every call runs on the calling thread.
void RunOnPassThreads(std::size_t count, unsigned threads, PassBody body);

// RunOnPassThreads on every pass thread: the runner each program gives the codecs' pieces of
// work, so that the programs start one kind of thread.
void RunOnAllPassThreads(std::size_t count, const std::function<void(std::size_t)>& body);
