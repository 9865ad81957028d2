#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "internal/base/file_view.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/scenario.h"

namespace kelplay {

struct menuColors;
class playSession;

// One slot's save as the slot lists show it beside them.
struct savePreview {
  base::Time written{};  // zero when the file's status did not read
  std::string money;
  std::vector<kelmo::Fighter> party;
  std::optional<image> place;  // the saved place, 304×192; none when it could not be drawn
};

inline constexpr int previewPlaceWidth = 304, previewPlaceHeight = 192;

// The previews of the slots as last read, for the save page and the start pages' slot page alike.
class savePreviews {
 public:
  // The slots were read again: each kept preview is checked against its file once more before it shows.
  void clear();
  // The play wrote the slot's file itself; its preview is made again, whatever the file's status says.
  void forget(int slot) { previews_.erase(slot); }
  // The panel of a slot's save beside the slot lists, while the preview switch is on.
  void draw(playSession& s, frameSurface& screen, const menuColors& colors, int slot);
  // The slot's preview shows without a look at its file: it was checked since the slots were read.
  bool ready(const playSession& s, int slot) const;
  // Adds what draw would show of the slot to the key; unknown until the preview is ready, as draw checks
  // it.
  void picture(const playSession& s, pictureKey& key, int slot) const;
  // The slot's preview, read on first use; its picture is made for the screen.
  const std::optional<savePreview>& of(playSession& s, frameSurface& screen, int slot);

 private:
  // A preview as made from one file; made again only when the file's name or status changed.
  struct kept {
    std::string name;
    std::optional<base::FileInfo> status{};
    bool checked = true;                   // since the slots were read
    std::optional<savePreview> preview{};  // none: no save, or it did not read
    std::uint64_t made = 0;                // tells this preview from every other one made
  };
  std::map<int, kept> previews_;    // by slot
  std::set<std::string> failures_;  // printed already: every listing of the slots meets them again
  std::uint64_t made_ = 0;
};

// The picture at exactly half size: each pixel the rounded mean of a 2×2 block.
base::RGBAImage halfSize(const base::RGBAImage& src);

}  // namespace kelplay
