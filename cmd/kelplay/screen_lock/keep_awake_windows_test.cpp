// Runs on Windows (under wine in CI): the execution-state request behind the keep-awake worker.
#include "cmd/kelplay/screen_lock/keep_awake_windows.h"

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kelplay {
namespace {

// The thread id is kept so that the worker test can show that one thread both set and cleared the
// request.
struct call {
  EXECUTION_STATE flags;
  std::thread::id thread;
};
// The recorder is called through a plain function pointer that carries no context, so what it
// records has to be global; the mutex guards it against the worker thread.
std::mutex callsMutex;
std::condition_variable called;
std::vector<call> calls;
// What recordState returns: any nonzero value is a success to acquire, zero a failure.
EXECUTION_STATE answer = ES_CONTINUOUS;

EXECUTION_STATE WINAPI recordState(EXECUTION_STATE flags) {
  std::lock_guard lock(callsMutex);
  calls.push_back({flags, std::this_thread::get_id()});
  called.notify_all();
  return answer;
}

class ExecutionState : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    answer = ES_CONTINUOUS;
  }
};

TEST_F(ExecutionState, AcquireAsksForTheDisplayAndDropWithdrawsIt) {
  windowsInhibition w;
  w.setState = recordState;
  EXPECT_TRUE(w.acquire().ok());
  w.drop();
  ASSERT_EQ(calls.size(), 2u);
  // 0x80000002 is ES_CONTINUOUS (0x80000000) together with ES_DISPLAY_REQUIRED (0x2); the drop
  // sends ES_CONTINUOUS alone.
  EXPECT_EQ(calls[0].flags, 0x80000002u);
  EXPECT_EQ(calls[1].flags, 0x80000000u);
}

TEST_F(ExecutionState, ZeroResultFails) {
  windowsInhibition w;
  w.setState = recordState;
  answer = 0;
  base::Error err = w.acquire().error();
  ASSERT_FALSE(err.ok());
  EXPECT_EQ(err.Message(), "SetThreadExecutionState failed");
}

TEST_F(ExecutionState, TheSystemCallIsFoundInKernel32) {
  windowsInhibition w;
  // setState is left null, so this goes through the look-up and makes the real system call.
  EXPECT_TRUE(w.acquire().ok());
  EXPECT_NE(w.setState, nullptr);
  w.drop();
}

TEST_F(ExecutionState, TheWorkerSetsAndClearsOnOneThreadOfItsOwn) {
  auto system = std::make_unique<windowsInhibition>();
  system->setState = recordState;
  std::ostringstream errors;
  auto worker = newInhibitWorker(std::move(system), errors);
  worker->hold();
  {
    std::unique_lock lock(callsMutex);
    // Only the latest wish counts, so a close straight after the hold could overtake it and leave
    // nothing recorded.
    called.wait(lock, [] { return !calls.empty(); });
  }
  worker->close();
  std::lock_guard lock(callsMutex);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].flags, 0x80000002u);
  EXPECT_EQ(calls[1].flags, 0x80000000u);
  EXPECT_EQ(calls[0].thread, calls[1].thread) << "the request is cleared by the thread that set it";
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace kelplay
