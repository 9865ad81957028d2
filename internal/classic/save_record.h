#pragma once

#include <string>
#include <utility>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/result.h"
#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int SaveSlots = 4;
inline constexpr int MaxSaveSlots = 8;

// What a save store without a folder answers, as the platform words it.
inline const base::Error errPermission = base::Error::New("permission denied");

// "SAVEDATA.1" for slot 0.
std::string SaveName(int slot);

// The save record of state with the player on cell (x, y).
base::Bytes encodeSave(const State& state, int x, int y);
// Decodes a record over state and gives the player's cell; on failure state is unchanged.
base::Result<std::pair<int, int>> decodeSave(base::ByteView data, State& state);

}  // namespace classic
