#pragma once

// For tests: save stores in memory, with and without dates, that fail on request.

#include <map>
#include <string>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/classic/game.h"

namespace classic {

class datelessSaves : public Saves {
 public:
  base::Result<base::Bytes> ReadSave(std::string_view name) override {
    auto it = files.find(std::string(name));
    if (it == files.end()) return base::PathError("open", name, base::ErrNotExist);
    return it->second;
  }
  base::Status WriteSave(std::string_view name, base::ByteView bytes) override {
    if (!writeError.ok()) return writeError;
    files[std::string(name)] = base::Bytes(bytes.begin(), bytes.end());
    return base::Ok();
  }

  std::map<std::string, base::Bytes> files;
  base::Error writeError;
};

// Every save it holds has the time now.
class datedSaves final : public datelessSaves, public SaveDates {
 public:
  base::Result<ZonedTime> SaveTime(std::string_view name) override {
    if (!files.contains(std::string(name))) return base::PathError("stat", name, base::ErrNotExist);
    return now;
  }

  ZonedTime now;
};

}  // namespace classic
