#include "internal/classic/lock_step.h"

#include <cassert>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#if defined(__linux__)
#include <cxxabi.h>
#include <sys/mman.h>
#include <ucontext.h>
#define KELPLAY_SWITCH_STACKS 1
#else
#define KELPLAY_SWITCH_STACKS 0
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELPLAY_ASAN_FIBERS 1
#endif
#endif
#if !defined(KELPLAY_ASAN_FIBERS) && defined(__SANITIZE_ADDRESS__)
#define KELPLAY_ASAN_FIBERS 1
#endif
#if defined(KELPLAY_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELPLAY_TSAN_FIBERS 1
#endif
#endif
#if !defined(KELPLAY_TSAN_FIBERS) && defined(__SANITIZE_THREAD__)
#define KELPLAY_TSAN_FIBERS 1
#endif
#if defined(KELPLAY_TSAN_FIBERS)
#include <sanitizer/tsan_interface.h>
#endif

namespace classic {

namespace {
bool threadsRefused = false;
bool stacksSwitched = false;

// Wakes the other side with the lock free: on one core the woken side may run at once, and would only
// block on the lock.
void handOver(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) {
  lock.unlock();
  cv.notify_all();
  lock.lock();
}
}  // namespace

refuseThreads::refuseThreads() { threadsRefused = true; }
refuseThreads::~refuseThreads() { threadsRefused = false; }

switchStacks::switchStacks() { stacksSwitched = KELPLAY_SWITCH_STACKS != 0; }
switchStacks::~switchStacks() { stacksSwitched = false; }

#if KELPLAY_SWITCH_STACKS

// As deep as a thread's default stack, and kept for the next task: mapping and first touching a stack is
// what a short task would otherwise spend most on.
constexpr size_t stackBytes = size_t{8} << 20;
constexpr size_t guardBytes = size_t{64} << 10;

struct taskStack {
  void* base = nullptr;  // the guard's start
  char* low() const { return static_cast<char*>(base) + guardBytes; }
};

// The exceptions a thread is handling and has thrown are counted per thread. Each stack keeps its own, as a
// thread of its own would, so that a handler left open across a hand-over ends on its own stack.
struct handling {
  void* caught = nullptr;
  unsigned int uncaught = 0;
};

namespace {

std::vector<taskStack>& freeStacks() {
  static std::vector<taskStack> kept;
  return kept;
}

bool takeStack(taskStack& out) {
  if (!freeStacks().empty()) {
    out = freeStacks().back();
    freeStacks().pop_back();
    return true;
  }
  void* p = mmap(nullptr, guardBytes + stackBytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) return false;
  // An overflow faults at once instead of running into other memory.
  if (mprotect(p, guardBytes, PROT_NONE) != 0) {
    munmap(p, guardBytes + stackBytes);
    return false;
  }
  out.base = p;
  return true;
}

// Tells the address sanitizer which stack runs next, so that it neither reports the other stack's frames nor
// keeps their poison.
void beginSwitch(void** fakeStack, const void* bottom, size_t size) {
#if defined(KELPLAY_ASAN_FIBERS)
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#else
  (void)fakeStack, (void)bottom, (void)size;
#endif
}

void endSwitch(void* fakeStack, const void** oldBottom, size_t* oldSize) {
#if defined(KELPLAY_ASAN_FIBERS)
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#else
  (void)fakeStack, (void)oldBottom, (void)oldSize;
#endif
}

void trade(handling& keep, const handling& take) {
  auto* now = reinterpret_cast<handling*>(abi::__cxa_get_globals());
  keep = *now;
  *now = take;
}

}  // namespace

struct baton::fiber {
  baton* owner = nullptr;
  std::function<void()> body;
  taskStack stack;
  ucontext_t host{};
  ucontext_t task{};
  bool entered = false;
  bool ended = false;
  handling hostHandling;
  handling taskHandling;
  void* hostFake = nullptr;
  void* taskFake = nullptr;
  const void* hostBottom = nullptr;
  size_t hostSize = 0;
#if defined(KELPLAY_TSAN_FIBERS)
  void* hostRace = nullptr;
  void* taskRace = __tsan_create_fiber(0);
#endif

  ~fiber() {
#if defined(KELPLAY_TSAN_FIBERS)
    __tsan_destroy_fiber(taskRace);
#endif
    if (stack.base != nullptr) freeStacks().push_back(stack);
  }

  void toTask() {
#if defined(KELPLAY_TSAN_FIBERS)
    hostRace = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(taskRace, 0);
#endif
    trade(hostHandling, taskHandling);
    beginSwitch(&hostFake, stack.low(), stackBytes);
    swapcontext(&host, &task);
    endSwitch(hostFake, nullptr, nullptr);
  }
  void toHost() {
#if defined(KELPLAY_TSAN_FIBERS)
    __tsan_switch_to_fiber(hostRace, 0);
#endif
    trade(taskHandling, hostHandling);
    beginSwitch(&taskFake, hostBottom, hostSize);
    swapcontext(&task, &host);
    endSwitch(taskFake, &hostBottom, &hostSize);
  }
};

namespace {
// The fiber whose stack starts next: makecontext passes no pointer portably.
void* entering = nullptr;
}  // namespace

void baton::enterFiber() {
  fiber* f = static_cast<fiber*>(entering);
  entering = nullptr;
  endSwitch(nullptr, &f->hostBottom, &f->hostSize);
  // Nothing of this frame is destroyed once the stack is left, so the fault is handed over inside.
  [f] {
    std::exception_ptr fault;
    try {
      f->body();
    } catch (...) {
      fault = std::current_exception();
    }
    f->owner->finish(std::move(fault));
  }();
  f->ended = true;
  handling left;
  trade(left, f->hostHandling);
  // This stack is never resumed: its fake frames go with it.
#if defined(KELPLAY_TSAN_FIBERS)
  __tsan_switch_to_fiber(f->hostRace, 0);
#endif
  beginSwitch(nullptr, f->hostBottom, f->hostSize);
  setcontext(&f->host);
}

bool baton::stepFiber() {
  fiber& f = *fiber_;
  if (f.ended || wakeClosed_) return false;
  turn_ = turn::logic;
  if (!f.entered) {
    f.entered = true;
    entering = &f;
  }
  f.toTask();
  if (!f.ended) return true;
  wakeClosed_ = true;
  return false;
}

void baton::closeFiber() {
  wakeClosed_ = true;
  fiber& f = *fiber_;
  if (!f.entered) {
    f.ended = true;
    pausedClosed_ = true;
    turn_ = turn::host;
    return;
  }
  // The task unwinds from its pause, as a thread's does.
  if (!f.ended) f.toTask();
}

void baton::pauseFiber() {
  // As a thread's pause after the close: the task must unwind rather than leave its stack for good.
  if (wakeClosed_) throw quit{};
  turn_ = turn::host;
  fiber_->toHost();
  if (wakeClosed_) throw quit{};
}

#else

struct baton::fiber {};
void baton::enterFiber() {}
bool baton::stepFiber() { return false; }
void baton::closeFiber() {}
void baton::pauseFiber() {}

#endif

baton::baton() = default;
baton::~baton() { close(); }

base::Status baton::start(std::function<void()> body) {
  assert(!thread_.joinable() && fiber_ == nullptr);
#if KELPLAY_SWITCH_STACKS
  if (stacksSwitched && !threadsRefused) {
    auto f = std::make_unique<fiber>();
    if (!takeStack(f->stack)) return base::Error::New("cannot start the logic task: no memory for its stack");
#if defined(KELPLAY_ASAN_FIBERS)
    // A kept stack may still carry the poison of the last task's frames.
    __asan_unpoison_memory_region(f->stack.low(), stackBytes);
#endif
    f->owner = this;
    f->body = std::move(body);
    if (getcontext(&f->task) != 0) return base::Error::New("cannot start the logic task: no context");
    f->task.uc_stack.ss_sp = f->stack.low();
    f->task.uc_stack.ss_size = stackBytes;
    f->task.uc_link = nullptr;
    makecontext(&f->task, &baton::enterFiber, 0);
    // The sanitizer's own switch would clear the whole stack's shadow on every hand-over; it is cleared
    // once above instead.
    f->task.uc_stack.ss_sp = nullptr;
    f->task.uc_stack.ss_size = 0;
    fiber_ = std::move(f);
    return base::Ok();
  }
#endif
  try {
    if (threadsRefused)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread_ = std::thread([this, body = std::move(body)] {
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return turn_ == turn::logic || wakeClosed_; });
        if (turn_ != turn::logic) {
          // Closed before the first step: nothing runs.
          pausedClosed_ = true;
          turn_ = turn::host;
          cv_.notify_all();
          return;
        }
      }
      // A fault must not end the process from inside std::thread: the host takes it over.
      std::exception_ptr fault;
      try {
        body();
      } catch (...) {
        fault = std::current_exception();
      }
      finish(fault);
    });
  } catch (const std::system_error& e) {
    return base::Error::New(fmt::format("cannot start the logic task: {}", e.what()));
  }
  return base::Ok();
}

void baton::finish(std::exception_ptr fault) {
  std::lock_guard lock(mu_);
  escaped_ = std::move(fault);
  pausedClosed_ = true;
  turn_ = turn::host;
  cv_.notify_all();
}

bool baton::step() {
  if (fiber_ != nullptr) return stepFiber();
  if (!thread_.joinable()) return false;
  {
    std::unique_lock lock(mu_);
    if (pausedClosed_ || wakeClosed_) return false;
    turn_ = turn::logic;
    handOver(lock, cv_);
    cv_.wait(lock, [&] { return turn_ == turn::host || pausedClosed_; });
    if (!pausedClosed_) return true;
    wakeClosed_ = true;
  }
  if (thread_.joinable()) thread_.join();
  return false;
}

void baton::close() {
  if (fiber_ != nullptr) {
    closeFiber();
    return;
  }
  {
    std::unique_lock lock(mu_);
    wakeClosed_ = true;
    cv_.notify_all();
    if (thread_.joinable()) cv_.wait(lock, [&] { return pausedClosed_; });
  }
  if (thread_.joinable()) thread_.join();
}

void baton::pause() {
  if (fiber_ != nullptr) {
    pauseFiber();
    return;
  }
  std::unique_lock lock(mu_);
  turn_ = turn::host;
  handOver(lock, cv_);
  cv_.wait(lock, [&] { return turn_ == turn::logic || wakeClosed_; });
  if (turn_ != turn::logic) throw quit{};
}

}  // namespace classic
