#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

// The waiting thread is seen asleep through Linux's own record of its threads.
#ifdef __linux__
// Whether a thread of this process is blocked (state S in its stat line).
bool threadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

TEST(SaveWriter, LeavingTheWorkWaitsForAHeldSave) {
  testkit::TempDir dir;
  heldWrites held;
  base::ScopedFileOps ops(&held);
  sessionRig r;
  startField(r, menuWork(), dir.path());
  openSlots(r, 0);
  ASSERT_TRUE(r.step(controls::Confirm).ok());
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldSaving);

  std::atomic<bool> released = false, returned = false;
  const pid_t leaver = static_cast<pid_t>(::syscall(SYS_gettid));
  std::thread releaser([&] {
    held.waitBegun();
    // The write goes on once the leaving thread waits for it (or has returned without waiting).
    constexpr auto pollInterval = std::chrono::milliseconds(2);
    while (!returned && !threadSleeps(leaver)) std::this_thread::sleep_for(pollInterval);
    released = true;
    held.release();
  });
  r.g.releaseWork();
  returned = true;
  EXPECT_TRUE(released) << "the work was let go before its save ended";
  releaser.join();
  EXPECT_FALSE(r.g.play);
  EXPECT_EQ(std::filesystem::file_size(dir.Path("SAVE1.DAT")), 8112u);
  EXPECT_EQ(r.errors.str(), "");
}
#endif

TEST(SaveWriter, AResultIsTakenOnceAndAFailureWaitedForIsPrinted) {
  testkit::TempDir dir;
  saveWriter bad(dir.path(), "SAVE1.DAT", base::Bytes(10));
  // Looking for the result leaves it to be taken.
  ASSERT_TRUE(bad.comesWithin(std::chrono::minutes(5)));
  const base::Status st = bad.wait();
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().Message().find("10"), std::string::npos) << st.error().Message();
  EXPECT_FALSE(bad.poll()) << "the one result was taken";
  saveOutcome none;
  EXPECT_FALSE(none.comesWithin(std::chrono::milliseconds(1))) << "nothing was put";

  playSession s;
  pushPlayScreens(s);
  fieldMenuScreen& menu = *s.screens().find<fieldMenuScreen>();
  menu.write(std::make_unique<saveWriter>(dir.path(), "SAVE1.DAT", base::Bytes(10)));
  std::ostringstream errors;
  s.waitForSave(errors);
  EXPECT_EQ(errors.str(), st.error().Message() + "\n");
  EXPECT_FALSE(menu.writing());
  EXPECT_FALSE(std::filesystem::exists(dir.Path("SAVE1.DAT")));
}

}  // namespace
}  // namespace kelplay
