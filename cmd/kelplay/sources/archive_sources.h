#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace kelplay {

inline const base::Error errNotArchive =
    base::Error::New("not an LZH or ZIP archive, or a self-extracting archive");
inline const base::Error errNoGame = base::Error::New("no RPG.EXE in the archive");
inline const base::Error errEncryptedZip = base::Error::New("encrypted ZIP");

// The whole archive (LZH, ZIP, or a self-extracting program carrying either) as a file view that keeps
// the bytes alive.
base::Result<base::ViewPtr> openArchive(base::Bytes data);
base::Result<base::ViewPtr> openZip(base::Bytes data);
base::Result<base::ViewPtr> openZip(std::shared_ptr<const base::Bytes> data);
// A ZIP entry's name as the view shows it: Shift_JIS decoded when it is not UTF-8, backslashes as slashes.
std::string zipName(std::string_view name, bool notUTF8);
// The shallowest folder of the view that holds "RPG.EXE" in any letter case ("." for the top).
base::Result<std::string> gameRoot(const base::ViewPtr& view);

}  // namespace kelplay
