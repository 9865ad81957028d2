/*
 * Supports tests with throwaway folders, file helpers, a byte builder, scripted draws and
 * temporary changes to the environment. Paths are UTF-8 strings outside and become fs::path
 * through base::PathFromUTF8. TempDir, ScopedEnv and TempHome undo their work in their
 * destructors. The environment belongs to the whole process, so guards over the same variable must
 * end in the reverse order of their making, or a stale value stays behind.
 */
#include "internal/testkit/testkit.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "internal/base/native_path.h"

namespace testkit {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    fs::path p = fs::temp_directory_path() / ("kelplay-test-" + std::to_string(rd()));
    std::error_code ec;
    // False for a name already taken, so an existing folder is not adopted and the loop draws
    // another.
    if (fs::create_directory(p, ec)) {
      path_ = base::PathToUTF8(p);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(base::PathFromUTF8(path_), ec);
}

std::string TempDir::Path(std::string_view rel) const {
  // rel has to be relative: joining an absolute path would replace the folder.
  return base::PathToUTF8((base::PathFromUTF8(path_) / base::PathFromUTF8(rel)).make_preferred());
}

void WriteFile(const std::string& root, std::string_view rel, base::ByteView data) {
  fs::path p = base::PathFromUTF8(root) / base::PathFromUTF8(std::string(rel));
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + base::PathToUTF8(p));
}

void WriteFile(const std::string& root, std::string_view rel, std::string_view data) {
  WriteFile(root, rel, base::AsBytes(data));
}

void MakeDir(const std::string& root, std::string_view rel) {
  fs::create_directories(base::PathFromUTF8(root) / base::PathFromUTF8(std::string(rel)));
}

base::Bytes ReadFile(const std::string& path) {
  std::ifstream in(base::PathFromUTF8(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return base::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LE& LE::U8(std::uint32_t v) {
  bytes_.push_back(static_cast<std::uint8_t>(v));
  return *this;
}
// Low byte first: 0x1234 goes out as 34 12.
LE& LE::U16(std::uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
LE& LE::U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
LE& LE::Raw(base::ByteView b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}
LE& LE::Raw(std::string_view s) { return Raw(base::AsBytes(s)); }
LE& LE::Fixed(std::string_view s, size_t n, std::uint8_t pad) {
  for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : pad);
  return *this;
}
LE& LE::Fill(size_t n, std::uint8_t v) {
  bytes_.insert(bytes_.end(), n, v);
  return *this;
}
LE& LE::PutU16At(size_t at, std::uint32_t v) {
  (void)bytes_.at(at + 1);  // out of range throws, as a builder's mistake should
  base::PutU16(bytes_, at, v);
  return *this;
}

base::Rand ScriptedRand::AsRand() {
  // The source holds a pointer to this object, which must outlive it; several sources share one
  // position in the script.
  return [this](int n) -> int {
    // Draws past the script's end are neither checked against n nor counted by used().
    if (next_ >= draws_.size()) return 0;
    int v = draws_[next_++];
    if (v < 0 || v >= n)
      throw std::logic_error("scripted draw " + std::to_string(v) + " outside [0, " + std::to_string(n) +
                             ")");
    return v;
  };
}

std::string NativePath(std::string_view path) {
  std::string s(path);
#ifdef _WIN32
  for (char& c : s)
    if (c == '/') c = '\\';
#endif
  return s;
}

void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void UnsetEnv(const char* name) {
#ifdef _WIN32
  // An empty value is how _putenv_s removes a variable, so on Windows SetEnv with an empty string
  // removes it too.
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

namespace {
void put(const char* name, const std::optional<std::string>& value) {
  if (value)
    SetEnv(name, *value);
  else
    UnsetEnv(name);
  // The C library may go on using the old time zone until tzset reads TZ again.
  if (std::string_view(name) == "TZ") {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
  }
}
}  // namespace

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied before put changes the variable, as getenv's pointer may not survive
  // that. name itself is kept as a pointer and must outlive the object.
  if (const char* old = std::getenv(name)) old_ = old;
  put(name_, value);
}

ScopedEnv::~ScopedEnv() { put(name_, old_); }

void ScopedEnv::Set(std::optional<std::string> value) { put(name_, value); }

TempHome::TempHome() {
  // The flags tell a variable that was unset from one that was empty, so the destructor knows
  // whether to set or remove it.
  if (const char* h = std::getenv("HOME")) hadHome_ = true, oldHome_ = h;
  if (const char* c = std::getenv("XDG_CONFIG_HOME")) hadConfig_ = true, oldConfig_ = c;
  MakeDir(dir_.path(), ".config");
  SetEnv("HOME", dir_.path());
  SetEnv("XDG_CONFIG_HOME", config());
#ifdef _WIN32
  // Windows programs find the roaming folder as APPDATA.
  if (const char* a = std::getenv("APPDATA")) hadAppData_ = true, oldAppData_ = a;
  SetEnv("APPDATA", config());
#endif
}

// This body runs before dir_ is destroyed, so the variables are put back by the time the folder is
// removed.
TempHome::~TempHome() {
  if (hadHome_)
    SetEnv("HOME", oldHome_);
  else
    UnsetEnv("HOME");
  if (hadConfig_)
    SetEnv("XDG_CONFIG_HOME", oldConfig_);
  else
    UnsetEnv("XDG_CONFIG_HOME");
#ifdef _WIN32
  if (hadAppData_)
    SetEnv("APPDATA", oldAppData_);
  else
    UnsetEnv("APPDATA");
#endif
}

}  // namespace testkit
