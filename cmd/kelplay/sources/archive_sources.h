#pragma once

#include <cstddef>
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

// How much of a file's start and end mayHoldArchive looks at: the end record of a ZIP archive (22 bytes)
// may be followed by a comment of up to 65,535.
inline constexpr std::size_t archiveHeadSize = 8;
inline constexpr std::size_t archiveTailSize = 22 + 65535;

// Whether a file with this start and end can be something openArchive opens: a ZIP signature or an LZH
// header at its start, a program ("MZ") that may carry either, or a ZIP end record near its end (a ZIP
// archive behind a stub). A file that can be none is refused without being read whole.
bool mayHoldArchive(base::ByteView head, base::ByteView tail);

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
