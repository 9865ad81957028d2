#pragma once

#include <string>

#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace classic {

inline const base::Error errNoData = base::Error::New("no data");
inline const base::Error errNoSheetA = base::Error::New("no CHR-A.DAT");

// The 16 hexadecimal digits that name a first-generation work by its character sheets; data may be null.
base::Result<std::string> WorkHash(const base::FileView* data);

}  // namespace classic
