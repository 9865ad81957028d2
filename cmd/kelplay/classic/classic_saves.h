#pragma once

#include <string>

#include "internal/base/file_view.h"
#include "internal/classic/game.h"

namespace kelplay {

// The first-generation save store over the save folder: names match ignoring letter case, and writes
// never leave a half-written save.
class classicSaves final : public classic::Saves, public classic::SaveDates {
 public:
  // An empty folder is a store that cannot write ("no folder for saves").
  explicit classicSaves(std::string folder);

  base::Result<base::Bytes> ReadSave(std::string_view name) override;
  base::Status WriteSave(std::string_view name, base::ByteView bytes) override;
  // In the local zone of that moment.
  base::Result<classic::ZonedTime> SaveTime(std::string_view name) override;

 private:
  base::Result<std::string> fileFor(std::string_view name) const;

  std::string folder_;
  base::ViewPtr view_;
};

inline const base::Error errNoSaveFolder = base::Error::New("no folder for saves");

}  // namespace kelplay
