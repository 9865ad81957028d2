#pragma once

#include <memory>
#include <string>

#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace kelplay {

inline const base::Error errNotArchive = base::Error::New("not an LZH or ZIP archive, or a self-extracting archive");
inline const base::Error errNoGame = base::Error::New("no RPG.EXE in the archive");
inline const base::Error errEncryptedZip = base::Error::New("encrypted ZIP");

// The archive's file view over bytes that it keeps alive.
base::Result<base::ViewPtr> openArchive(std::shared_ptr<const base::Bytes> data);
// The shallowest folder of the view that holds "RPG.EXE" in any letter case.
base::Result<std::string> gameRoot(const base::ViewPtr& view);

}  // namespace kelplay
