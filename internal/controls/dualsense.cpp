/*
 * Turns pad input reports into button sets on a background thread. monitor opens a pad, lets
 * readReports run until a read fails or closing begins, clears the state and searches again after
 * a pause. Held buttons and the arrival mark share one atomic word, new presses gather in a
 * second, and callers read both without a lock. The mutex and condition variable let Close cut the
 * pause short.
 */
#include "internal/controls/dualsense.h"

#include <string>

#include "internal/controls/mapping.h"

namespace controls {

namespace {

constexpr int kWaitStepMs = 100;
// After this many empty wait steps (300 ms) the pad counts as silent.
constexpr int kSilentSteps = 3;

}  // namespace

bool isDualSenseName(std::wstring_view name) {
  std::wstring upper(name);
  // Device names are ASCII; the locale must not decide which letters match.
  for (auto& c : upper)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return upper.find(L"VID&0002054C_PID&0CE6") != std::wstring::npos ||
         upper.find(L"VID_054C&PID_0CE6") != std::wstring::npos;
}

std::optional<PadButtons> decodeDualSense(base::ByteView r) {
  size_t buttons, stick;
  // Report 0x31 has its stick at byte 2 and its buttons at byte 9, report 0x01 at bytes 1 and 5.
  // The length check also keeps these offsets inside the report.
  if (r.size() == 78 && r[0] == 0x31) {
    buttons = 9, stick = 2;
  } else if ((r.size() == 10 || r.size() == 78) && r[0] == 0x01) {
    buttons = 5, stick = 1;
  } else {
    return std::nullopt;
  }
  static const PadButtons kHat[8] = {PadUp,   PadUp | PadRight,  PadRight, PadRight | PadDown,
                                     PadDown, PadDown | PadLeft, PadLeft,  PadLeft | PadUp};
  std::uint8_t b0 = r[buttons], b1 = r[buttons + 1];
  // The high four bits already match PadSquare to PadTriangle; low values 8 to 15 add no
  // direction. So 0x28 gives PadCross alone, and 0x20 gives PadCross with PadUp.
  auto pad = PadButtons(b0 & 0xF0);
  if ((b0 & 0x0F) < 8) pad |= kHat[b0 & 0x0F];
  if (b1 & 0x01) pad |= PadL1;
  if (b1 & 0x02) pad |= PadR1;
  if (b1 & 0x20) pad |= PadOptions;
  double x = r[stick] / 127.5 - 1, y = r[stick + 1] / 127.5 - 1;
  return pad | StickDirections(x, y);
}

std::unique_ptr<DualSense> DualSense::OpenDualSense() {
  return OpenWith(platformPadFinder(), std::chrono::milliseconds(500));
}

std::unique_ptr<DualSense> DualSense::OpenWith(std::unique_ptr<padFinder> finder,
                                               std::chrono::milliseconds retry) {
  std::unique_ptr<DualSense> ds(new DualSense(std::move(finder), retry));
  ds->task_ = std::thread([p = ds.get()] { p->monitor(); });
  return ds;
}

DualSense::DualSense(std::unique_ptr<padFinder> finder, std::chrono::milliseconds retry)
    : finder_(std::move(finder)), retry_(retry) {}

DualSense::~DualSense() { Close(); }

std::pair<PadButtons, bool> DualSense::Current() const {
  std::uint32_t s = state_.load(std::memory_order_acquire);
  return {PadButtons(s & ~receivedReport), (s & receivedReport) != 0};
}

// Reading and clearing are one step, so a press the reader adds meanwhile is either returned now
// or kept for the next call.
PadButtons DualSense::TakePresses() { return PadButtons(presses_.exchange(0, std::memory_order_acq_rel)); }

void DualSense::Close() {
  {
    // Without the lock the flag could change between monitor's check and its sleep; the wake-up
    // would be missed and Close would sit out the whole pause.
    std::lock_guard<std::mutex> lock(mu_);
    stop_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
  if (task_.joinable()) task_.join();
}

void DualSense::monitor() {
  while (!cancelled()) {
    if (auto device = finder_->Open()) {
      readReports(*device);
      state_.store(0, std::memory_order_release);
    }
    std::unique_lock<std::mutex> lock(mu_);
    if (wake_.wait_for(lock, retry_, [this] { return cancelled(); })) return;
  }
}

void DualSense::readReports(padDevice& device) {
  std::uint8_t buffer[128];
  PadButtons last{};
  while (!cancelled()) {
    size_t got = 0;
    switch (device.StartRead(buffer, &got)) {
      case padDevice::Start::Failed:
        return;
      case padDevice::Start::Pending:
        if (!waitReport(device, &got)) return;
        break;
      case padDevice::Start::Completed:
        break;
    }
    auto pad = decodeDualSense(base::ByteView(buffer, got < sizeof buffer ? got : sizeof buffer));
    const PadButtons now = pad ? *pad : PadButtons(0);
    // Before the held word, so that a loop that sees the button held finds its press too.
    if (PadButtons fresh = now & ~last; fresh != 0) presses_.fetch_or(fresh, std::memory_order_acq_rel);
    // A report without state leaves this empty, so a button still down in the next decoded report
    // counts as a new press.
    last = now;
    state_.store(pad ? (std::uint32_t(*pad) | receivedReport) : 0, std::memory_order_release);
  }
}

bool DualSense::waitReport(padDevice& device, size_t* got) {
  for (int step = 1; !cancelled(); ++step) {
    padDevice::Wait w = device.WaitStep(kWaitStepMs);
    if (w == padDevice::Wait::Ready) return device.Finish(got);
    if (w == padDevice::Wait::Failed) break;
    // Clears once while the read stays pending; a later report publishes the state again.
    if (step == kSilentSteps) state_.store(0, std::memory_order_release);
  }
  // A report may have completed just before the cancel; it is then still decoded and published.
  return device.Cancel(got);
}

}  // namespace controls
