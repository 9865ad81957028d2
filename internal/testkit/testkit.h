#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/rand.h"

namespace testkit {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/rel with the platform's separator; rel uses "/".
  std::string Path(std::string_view rel) const;

 private:
  std::string path_;
};

// Writes bytes to root/rel, making the folders on the way ("/" separates elements of rel).
void WriteFile(const std::string& root, std::string_view rel, base::ByteView data);
void WriteFile(const std::string& root, std::string_view rel, std::string_view data);
void MakeDir(const std::string& root, std::string_view rel);
base::Bytes ReadFile(const std::string& path);

// Builds little-endian records field by field.
class LE {
 public:
  LE& U8(std::uint32_t v);
  LE& U16(std::uint32_t v);
  LE& U32(std::uint32_t v);
  LE& S16(std::int32_t v) { return U16(static_cast<std::uint16_t>(v)); }
  LE& Raw(base::ByteView b);
  LE& Raw(std::string_view s);
  // s padded with pad bytes (or cut) to exactly n bytes.
  LE& Fixed(std::string_view s, size_t n, std::uint8_t pad = 0);
  LE& Fill(size_t n, std::uint8_t v = 0);
  // Overwrites at an offset already written.
  LE& PutU16At(size_t at, std::uint32_t v);

  size_t size() const { return bytes_.size(); }
  const base::Bytes& bytes() const { return bytes_; }
  operator base::Bytes() const { return bytes_; }  // NOLINT

 private:
  base::Bytes bytes_;
};

// A random source that returns the scripted draws in order (then 0), checking each bound.
class ScriptedRand {
 public:
  explicit ScriptedRand(std::vector<int> draws) : draws_(std::move(draws)) {}
  base::Rand AsRand();
  size_t used() const { return next_; }

 private:
  std::vector<int> draws_;
  size_t next_ = 0;
};

// A path written with "/" as the system spells it (Windows: with "\\").
std::string NativePath(std::string_view path);

// The process's environment, on every system (Windows has no setenv).
void SetEnv(const char* name, const std::string& value);
void UnsetEnv(const char* name);

// Sets a variable (or, given nothing, removes it) for the lifetime of the object; TZ also takes effect.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Changes the value again; the destructor still puts back the one from before the object.
  void Set(std::optional<std::string> value);

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Sets HOME and XDG_CONFIG_HOME (on Windows also APPDATA) to fresh folders for the lifetime of the object.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const std::string& home() const { return dir_.path(); }
  std::string config() const { return dir_.Path(".config"); }

 private:
  TempDir dir_;
  std::string oldHome_, oldConfig_, oldAppData_;
  bool hadHome_ = false, hadConfig_ = false, hadAppData_ = false;
};

}  // namespace testkit
