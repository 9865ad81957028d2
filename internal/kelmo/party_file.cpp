/*
 * Reads the player file whole and cuts member definitions out of its bytes. Definitions are views,
 * so the loaded bytes must outlive them, while a name is returned as its own string.
 */
#include "internal/kelmo/party_file.h"

#include <fmt/format.h>

#include "internal/kelmo/text.h"

namespace kelmo {

base::Result<base::Bytes> loadPlayerData(const base::FileView& files) {
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(playerFile));
  if (data.size() != playerFileBytes) {
    return base::Error::New(fmt::format("{}: unsupported player file size {}", playerFile, data.size()));
  }
  return data;
}

base::ByteView memberDefinition(base::ByteView players, int n) {
  // Twelve definitions of 200 bytes end at 2400, where the starting block begins.
  if (n < 0 || n >= 12 || players.size() < static_cast<size_t>(startBlock)) return {};
  return players.subspan(static_cast<size_t>(definitionSize) * n, definitionSize);
}

std::string memberName(base::ByteView players, int n) {
  base::ByteView def = memberDefinition(players, n);
  if (def.empty()) return {};
  return textField(def.subspan(defName, defNameBytes));
}

}  // namespace kelmo
