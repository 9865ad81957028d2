#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/wording.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace kelplay {

class frameSurface;

enum fieldMenuPage : std::uint8_t {
  fieldClosed = 0,
  fieldActions = 1,
  fieldParty = 2,
  fieldSystem = 3,
  fieldSaveSlots = 4,
  fieldLoadSlots = 5,
  fieldSaving = 6,
};

inline constexpr int menuOpenEffect = 12;

inline const std::array<std::string, 3> fieldSystemLabels{"セーブ", "ロード", "終了"};

// The menu of the walking field; all zero is closed.
struct fieldMenu {
  fieldMenuPage page = fieldClosed;
  int selection = 0;  // on the member and slot pages
  int action = 0;
  int system = 0;
  int slot = 0;  // the slot being saved, from 0
  std::vector<kelmo::Fighter> party;
  kelmo::MenuWords words;
  // The party order being chosen, as member numbers.
  std::optional<std::vector<int>> order;

  // The outcome lines of recoveries on the party, in the work's words.
  std::vector<std::string> recoveryLines(std::span<const kelmo::Fighter> party,
                                         std::span<const kelmo::FieldSpellRecovery> recoveries,
                                         const base::FileView& files) const;
};

// A 640×400 picture with alpha that windows are drawn into before they go over the field, made on first
// need for the screen's renderer.
class windowLayer {
 public:
  windowLayer() = default;
  ~windowLayer();
  windowLayer(const windowLayer&) = delete;
  windowLayer& operator=(const windowLayer&) = delete;

  // Turns the screen's drawing into the cleared layer; false when the layer cannot be made.
  bool begin(frameSurface& screen);
  // Turns drawing back to the screen and blends the layer over it.
  void end(frameSurface& screen);

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};


}  // namespace kelplay
