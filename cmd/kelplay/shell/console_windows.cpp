#include <windows.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "cmd/kelplay/settings/utf16.h"
#include "cmd/kelplay/shell/console.h"

namespace kelplay {

namespace {

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

}  // namespace

bool detachOwnConsole() {
  consoleFacts facts;
  HWND window = GetConsoleWindow();
  if (window == nullptr) return false;
  facts.window = true;
  // Looked up at run time: a missing entry point means doing nothing.
  HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (user32 == nullptr) return false;
  using GetOwner = DWORD(WINAPI*)(HWND, LPDWORD);
  auto getOwner =
      reinterpret_cast<GetOwner>(reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowThreadProcessId")));
  DWORD owner = 0;
  facts.ownerKnown = getOwner != nullptr && getOwner(window, &owner) != 0;
  facts.owner = owner;
  facts.self = GetCurrentProcessId();
  // Room for two: a second process is all it takes to keep the console.
  DWORD attached[2];
  facts.attached = GetConsoleProcessList(attached, 2);
  if (!shouldDetachConsole(facts)) return false;
  const bool errorsThere = isConsole(GetStdHandle(STD_ERROR_HANDLE));
  return FreeConsole() != 0 && errorsThere;
}

// A stream's bytes written to a console as characters. Line feeds become CR LF, as the C runtime's text
// mode wrote them before.
class consoleBuffer final : public std::streambuf {
 public:
  explicit consoleBuffer(HANDLE console) : console_(console) {}
  ~consoleBuffer() override { write(true); }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      bytes_ += traits_type::to_char_type(c);
      if (bytes_.size() >= kept) write(false);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes_.append(s, static_cast<size_t>(n));
    if (bytes_.size() >= kept) write(false);
    return n;
  }
  int sync() override {
    write(false);
    return 0;
  }

 private:
  static constexpr size_t kept = 4096;

  void write(bool last) {
    std::u16string text;
    for (char16_t c : pieces_.Take(bytes_, last)) {
      if (c == u'\n') text += u'\r';
      text += c;
    }
    bytes_.clear();
    // In parts, each of whole characters: old consoles refuse long writes.
    for (size_t at = 0; at < text.size();) {
      size_t n = std::min<size_t>(text.size() - at, 8192);
      if (at + n < text.size() && text[at + n - 1] >= 0xD800 && text[at + n - 1] <= 0xDBFF) --n;
      DWORD written = 0;
      if (!WriteConsoleW(console_, reinterpret_cast<const wchar_t*>(text.data() + at), static_cast<DWORD>(n),
                         &written, nullptr) ||
          written == 0)
        return;
      at += written;
    }
  }

  HANDLE console_;
  std::string bytes_;
  utf8Pieces pieces_;
};

// The stream's own buffer is put back at the end, with the console's written out.
struct consoleStream {
  consoleStream(std::ostream& s, HANDLE console) : stream(s), buffer(console) { old = stream.rdbuf(&buffer); }
  ~consoleStream() {
    stream.flush();
    stream.rdbuf(old);
  }
  consoleStream(const consoleStream&) = delete;
  consoleStream& operator=(const consoleStream&) = delete;

  std::ostream& stream;
  consoleBuffer buffer;
  std::streambuf* old = nullptr;
};

struct consoleText::streams {
  std::unique_ptr<consoleStream> out, err;
};

consoleText::consoleText() : streams_(std::make_unique<streams>()) {
  if (HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE); isConsole(h)) {
    std::cout.flush();
    streams_->out = std::make_unique<consoleStream>(std::cout, h);
  }
  if (HANDLE h = GetStdHandle(STD_ERROR_HANDLE); isConsole(h)) {
    std::cerr.flush();
    streams_->err = std::make_unique<consoleStream>(std::cerr, h);
  }
}

consoleText::~consoleText() = default;

void showStartFailure(const std::string& text) {
  std::string shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  const std::u16string wide = utf8ToUTF16(shown);
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wide.c_str()), L"Kelplay",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace kelplay
