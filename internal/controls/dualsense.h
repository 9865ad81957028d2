#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "internal/base/bytes.h"
#include "internal/controls/buttons.h"

namespace controls {

// The buttons a DualSense input report carries; none for a report that carries no state.
std::optional<PadButtons> decodeDualSense(base::ByteView report);

// Whether a raw input device name is a DualSense's, over Bluetooth or USB, in any letter case.
bool isDualSenseName(std::wstring_view name);

// One open pad as the platform reads it: overlapped reads of input reports.
class padDevice {
 public:
  virtual ~padDevice() = default;
  enum class Start { Pending, Completed, Failed };
  // Starts reading one report into buffer; Completed sets *got.
  virtual Start StartRead(std::span<std::uint8_t> buffer, size_t* got) = 0;
  enum class Wait { Ready, Timeout, Failed };
  // Waits up to ms milliseconds for the started read.
  virtual Wait WaitStep(int ms) = 0;
  // The finished read's byte count; false when it failed.
  virtual bool Finish(size_t* got) = 0;
  // Cancels the started read and waits for it to end; true (with *got) when it had finished after all.
  virtual bool Cancel(size_t* got) = 0;
};

// Finds and opens a pad; none when there is no pad (or the platform has no reader).
class padFinder {
 public:
  virtual ~padFinder() = default;
  virtual std::unique_ptr<padDevice> Open() = 0;
};

// The platform's finder: raw HID on Windows, none elsewhere.
std::unique_ptr<padFinder> platformPadFinder();

// Reads a DualSense pad on a task of its own and publishes its buttons as one atomic word.
class DualSense {
 public:
  // Starts the task; it never fails (without a pad it keeps looking).
  static std::unique_ptr<DualSense> OpenDualSense();
  // For tests: another finder, and the pause between searches.
  static std::unique_ptr<DualSense> OpenWith(std::unique_ptr<padFinder> finder,
                                             std::chrono::milliseconds retry);
  ~DualSense();
  DualSense(const DualSense&) = delete;
  DualSense& operator=(const DualSense&) = delete;

  // The pad's buttons and whether reports are arriving.
  std::pair<PadButtons, bool> Current() const;
  // The buttons pressed since the last call, let go since or not: a tap between two frames that the held
  // buttons no longer show.
  PadButtons TakePresses();
  // Cancels the task and waits for its end; later calls do nothing.
  void Close();

 private:
  DualSense(std::unique_ptr<padFinder> finder, std::chrono::milliseconds retry);
  void monitor();
  void readReports(padDevice& device);
  bool waitReport(padDevice& device, size_t* got);
  bool cancelled() const { return stop_.load(std::memory_order_acquire); }

  std::unique_ptr<padFinder> finder_;
  std::chrono::milliseconds retry_;
  std::atomic<std::uint32_t> state_{0};
  std::atomic<std::uint32_t> presses_{0};
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable wake_;
  std::thread task_;
};

}  // namespace controls
