/*
 * Finds a DualSense controller in the raw input device list and reads it with overlapped file
 * calls. rawInputPads::Open passes the HID entries to openDualSenseInterface, one by one until a
 * pad opens; that checks the name, opens the device, checks its ids and hands the file and a new
 * event to a hidPad. A read goes from StartRead to WaitStep and ends in Finish or Cancel. These
 * share one OVERLAPPED and one event, so a pad can have a single read in flight.
 */
#include <windows.h>

#include <vector>

#include "internal/controls/dualsense.h"

namespace controls {

namespace {

constexpr UINT rawInputName = 0x20000007;
constexpr UINT rawInputError = 0xFFFFFFFF;
constexpr DWORD rawInputTypeHID = 2;

struct rawDevice {
  HANDLE device;
  DWORD type;
};
// An 8-byte handle, a 4-byte type and 4 bytes of padding make 16, so this builds for 64-bit
// targets only.
static_assert(sizeof(rawDevice) == 16, "raw input device list entries are 16 bytes");

struct hidDeviceAttrs {
  ULONG size;
  USHORT vendor;
  USHORT product;
  USHORT version;
};
static_assert(sizeof(hidDeviceAttrs) == 12, "the HID attributes record is 12 bytes");

using GetRawInputDeviceListFn = UINT(WINAPI*)(rawDevice*, PUINT, UINT);
using GetRawInputDeviceInfoWFn = UINT(WINAPI*)(HANDLE, UINT, LPVOID, PUINT);
using HidDGetAttributesFn = BOOLEAN(WINAPI*)(HANDLE, hidDeviceAttrs*);

// The system DLLs, loaded from the system folder on first use.
struct systemCalls {
  GetRawInputDeviceListFn deviceList = nullptr;
  GetRawInputDeviceInfoWFn deviceInfo = nullptr;
  HidDGetAttributesFn attributes = nullptr;

  // The lambda runs once and the DLLs are never freed, so the pointers stay valid. A DLL or export
  // that can't be loaded leaves its pointer null, which callers test before the call.
  static const systemCalls& get() {
    static const systemCalls calls = [] {
      systemCalls c;
      HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      HMODULE hid = LoadLibraryExW(L"hid.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      if (user32) {
        c.deviceList = reinterpret_cast<GetRawInputDeviceListFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetRawInputDeviceList")));
        c.deviceInfo = reinterpret_cast<GetRawInputDeviceInfoWFn>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetRawInputDeviceInfoW")));
      }
      if (hid)
        c.attributes = reinterpret_cast<HidDGetAttributesFn>(
            reinterpret_cast<void*>(GetProcAddress(hid, "HidD_GetAttributes")));
      return c;
    }();
    return calls;
  }
};

class hidPad final : public padDevice {
 public:
  hidPad(HANDLE file, HANDLE event) : file_(file), event_(event) {}
  ~hidPad() override {
    CloseHandle(event_);
    CloseHandle(file_);
  }

  // got is set on Completed alone. After Pending the system still writes to buffer and
  // overlapped_, so both must stay alive until Finish or Cancel has ended the read.
  Start StartRead(std::span<std::uint8_t> buffer, size_t* got) override {
    if (!ResetEvent(event_)) return Start::Failed;
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_;
    DWORD n = 0;
    if (ReadFile(file_, buffer.data(), static_cast<DWORD>(buffer.size()), &n, &overlapped_)) {
      *got = n;
      return Start::Completed;
    }
    return GetLastError() == ERROR_IO_PENDING ? Start::Pending : Start::Failed;
  }

  // A timeout leaves the read running, so the caller may wait again. An ms of -1 converts to
  // INFINITE.
  Wait WaitStep(int ms) override {
    switch (WaitForSingleObject(event_, static_cast<DWORD>(ms))) {
      case WAIT_OBJECT_0:
        return Wait::Ready;
      case WAIT_TIMEOUT:
        return Wait::Timeout;
      default:
        return Wait::Failed;
    }
  }

  bool Finish(size_t* got) override {
    DWORD n = 0;
    // FALSE means no waiting: a read still under way gives false, just as a failed one does.
    if (!GetOverlappedResult(file_, &overlapped_, &n, FALSE)) return false;
    *got = n;
    return true;
  }

  bool Cancel(size_t* got) override {
    // Cancelling is a mere request, so the TRUE below waits until the system is done with the
    // buffer and overlapped_. A read that completed first still returns true with its byte count.
    CancelIoEx(file_, &overlapped_);
    DWORD n = 0;
    if (!GetOverlappedResult(file_, &overlapped_, &n, TRUE)) return false;
    *got = n;
    return true;
  }

 private:
  HANDLE file_;
  HANDLE event_;
  OVERLAPPED overlapped_{};
};

std::unique_ptr<padDevice> openDualSenseInterface(const systemCalls& sys, HANDLE device) {
  UINT length = 0;
  if (sys.deviceInfo(device, rawInputName, nullptr, &length) == rawInputError || length == 0) return nullptr;
  // The extra zero keeps the name terminated.
  std::vector<wchar_t> name(length + 1, 0);
  if (sys.deviceInfo(device, rawInputName, name.data(), &length) == rawInputError) return nullptr;
  if (!isDualSenseName(name.data())) return nullptr;
  HANDLE file = CreateFileW(name.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  hidDeviceAttrs attrs{};
  attrs.size = sizeof attrs;
  if (sys.attributes == nullptr || !sys.attributes(file, &attrs) || attrs.vendor != 0x054C ||
      attrs.product != 0x0CE6) {
    CloseHandle(file);
    return nullptr;
  }
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<hidPad>(file, event);
}

class rawInputPads final : public padFinder {
 public:
  std::unique_ptr<padDevice> Open() override {
    const systemCalls& sys = systemCalls::get();
    if (sys.deviceList == nullptr || sys.deviceInfo == nullptr) return nullptr;
    UINT count = 0;
    if (sys.deviceList(nullptr, &count, sizeof(rawDevice)) == rawInputError || count == 0) return nullptr;
    std::vector<rawDevice> devices(count);
    // Devices may come or go between the two calls: with fewer, got is below count; with more, the
    // call fails.
    UINT got = sys.deviceList(devices.data(), &count, sizeof(rawDevice));
    if (got == rawInputError || got > devices.size()) return nullptr;
    for (UINT i = 0; i < got; ++i) {
      if (devices[i].type != rawInputTypeHID) continue;
      if (auto pad = openDualSenseInterface(sys, devices[i].device)) return pad;
    }
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<padFinder> platformPadFinder() { return std::make_unique<rawInputPads>(); }

}  // namespace controls
