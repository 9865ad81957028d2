#include <atomic>
#include <csignal>
#include <string>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "cmd/kelplay/tools/tools.h"
#include "internal/base/files.h"
#include "internal/classic/script_dump.h"
#include "internal/classic/work_files.h"
#include "internal/kelmo/script_dump.h"

namespace kelplay {

namespace {

// The temporary of the dump in progress, for the signal handler.
std::atomic<const char*> g_dumpTemp{nullptr};
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<const char*>::is_always_lock_free);

#ifndef _WIN32
// SIGINT and SIGTERM end the program as they would, but take the unfinished temporary with them.
extern "C" void removeDumpAndEnd(int sig) {
  if (const char* temp = g_dumpTemp.load()) ::unlink(temp);
  // The handler was reset on entry: the signal, raised again, is delivered when it returns.
  ::raise(sig);
}

class interruptCleanup {
 public:
  interruptCleanup() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    struct sigaction sa {};
    sa.sa_handler = removeDumpAndEnd;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    // Held back until the temporary is known, so that no signal comes between its creation and here.
    ::sigprocmask(SIG_BLOCK, &signals_, &before_);
    ::sigaction(SIGINT, &sa, &previousInt_);
    ::sigaction(SIGTERM, &sa, &previousTerm_);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (previousInt_.sa_handler == SIG_IGN) ::sigaction(SIGINT, &previousInt_, nullptr);
    if (previousTerm_.sa_handler == SIG_IGN) ::sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  void watch(const std::string& temp) {
    temp_ = temp;
    g_dumpTemp = temp_.c_str();
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  ~interruptCleanup() {
    sigset_t held;
    ::sigprocmask(SIG_BLOCK, &signals_, &held);
    g_dumpTemp = nullptr;
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  interruptCleanup(const interruptCleanup&) = delete;
  interruptCleanup& operator=(const interruptCleanup&) = delete;

 private:
  sigset_t signals_, before_;
  struct sigaction previousInt_ {
  }, previousTerm_{};
  std::string temp_;  // its own copy, valid until the handler is gone
};
#else
// The handler runs on a thread of its own while the dump still has the temporary open, which Windows
// does not let anyone remove: the dump stops at its next write and removes the temporary itself.
extern "C" void noteInterrupt(int) { g_interrupted = true; }

class interruptCleanup {
 public:
  interruptCleanup() {
    previousInt_ = std::signal(SIGINT, noteInterrupt);
    previousTerm_ = std::signal(SIGTERM, noteInterrupt);
  }
  void watch(const std::string&) {}
  ~interruptCleanup() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
  }
  interruptCleanup(const interruptCleanup&) = delete;
  interruptCleanup& operator=(const interruptCleanup&) = delete;

 private:
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
};
#endif

bool endsWithSeparator(const std::string& path) {
  if (path.empty()) return false;
  return path.back() == '/' || (kNativeStyle == PathStyle::Windows && path.back() == '\\');
}

}  // namespace

base::Status dumpEventScripts(const std::string& source, const std::string& output, std::int64_t mapID) {
  if (source.empty()) return base::Error::New("--dump-script requires a game directory");
  // A name that is a folder's ("out/") stays whole, to be refused as no file name.
  const std::string name = endsWithSeparator(output) ? output : baseName(output);
  const std::string dir = cleanPath(output) == name ? "" : dirName(output);

  // The dump goes to a temporary beside the output and takes its name only when complete, and only while
  // no file has that name: an existing file is never touched, and an interrupted dump leaves nothing (a
  // killed one leaves its temporary, named after the output). The folder is the user's: nothing else in
  // it is removed.
  interruptCleanup cleanup;
  auto writer = base::FileWriter::Begin(
      dir, name,
      base::WriteOptions{
          .mode = 0666, .replace = false, .makeFolder = false, .sweep = false, .partialName = true});
  if (!writer) return writer.error();
  base::FileWriter& out = **writer;
  cleanup.watch(out.TempPath());

  // Archives are not opened here: whatever source names is taken as a folder.
  base::ViewPtr data = NewDosFiles(base::NewDirView(source));
  auto sink = [&out](base::ByteView bytes) -> base::Status {
    if (g_interrupted) return base::Error::New("interrupted");
    return out.Write(bytes);
  };
  base::Status dumped = classic::Detect(*data) ? classic::WriteEventScripts(sink, *data, mapID)
                                               : kelmo::WriteEventScripts(sink, *data, mapID);
  if (dumped.ok()) return out.Commit();
  return base::Join({dumped.error(), out.Abort().error()});
}

}  // namespace kelplay
