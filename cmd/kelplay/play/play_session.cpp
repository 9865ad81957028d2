/*
 * Chooses the sound a frame's key presses make, keeps the music and effects going, and cuts tile
 * atlases into images. keySound() is asked before the screens handle the presses, because it reads
 * the open menus, messages and choices as the player saw them. Its answer goes to updateAudio()
 * after the frame, where an effect from the scenario or a battle replaces it. Both keySound() and
 * cancels() rely on blocked() to tell when a message or result is waiting.
 */
#include "cmd/kelplay/play/play_session.h"

#include "cmd/kelplay/play/battle_screen.h"
#include "cmd/kelplay/play/field_menu_screen.h"
#include "cmd/kelplay/play/inventory_screen.h"
#include "cmd/kelplay/play/member_screen.h"
#include "cmd/kelplay/play/menu_sounds.h"
#include "cmd/kelplay/play/shop_screen.h"
#include "cmd/kelplay/play/start_screen.h"
#include "internal/kelmo/pictures.h"

namespace kelplay {

using namespace controls;

// Needs the start screen on the stack, as the result of find is used unchecked.
void playSession::showMenu() { screens.find<startScreen>()->showMenu(); }

namespace {

// A play that draws only a picture has no screens.
fieldMenuPage menuPage(const playSession& s) {
  const fieldMenuScreen* m = s.screens.find<fieldMenuScreen>();
  return m ? m->menu().page : fieldClosed;
}
const memberMenu* memberShown(const playSession& s) {
  const memberScreen* m = s.screens.find<memberScreen>();
  return m ? m->menu() : nullptr;
}

}  // namespace

bool playSession::blocked() const {
  // A spell's result in the member menu, a shop message and a field result block just as a
  // scenario message without a choice does.
  if (const memberMenu* m = memberShown(*this); m && m->page == memberMagicResult) return true;
  const shopView* shop = shownShop(*this);
  return (scenario && !scenario->Message.empty() && !scenario->Choice) || (shop && !shop->message.empty()) ||
         fieldResultShown(*this) != nullptr;
}

// Returns the first match, so Confirm wins over Cancel and Cancel over the cursor: Confirm with Up
// gives confirmEffect. While blocked, Confirm and Up or Down fall through these tests.
int playSession::keySound(Buttons pressed) const {
  // A battle and the walking field are silent; keys sound on the start pages and in the scenario's windows.
  if (runningBattle(*this)) return -1;
  if (const fieldResult* r = fieldResultShown(*this); r && r->busy()) return -1;
  const shopView* shop = shownShop(*this);
  // A scenario with no menu page, message, choice or shop is the walking field.
  if (scenario && menuPage(*this) == fieldClosed && scenario->Message.empty() && !scenario->Choice && !shop)
    return -1;
  if ((pressed & Confirm) && !blocked()) return confirmEffect;
  if (cancels(pressed)) return cancelEffect;
  if ((pressed & (Up | Down)) && !blocked()) return cursorEffect;
  const fieldInventory* bag = shownInventory(*this);
  // Left and Right sound only on pages listed here and below; elsewhere they stay silent.
  const bool sideways = (shop && shop->page == shopSell && shop->message.empty()) ||
                        (bag && (bag->page == inventoryItems || bag->page == inventoryDestination));
  if ((pressed & (Left | Right)) && sideways) return cursorEffect;
  if (const memberMenu* m = memberShown(*this); (pressed & (Left | Right)) && m) {
    const memberMenuPage page = m->page;
    if (page == memberEquipmentItems || page == memberMagic || page == memberMagicDestination)
      return cursorEffect;
  }
  return -1;
}

// True when the press would back out of something. The order matters: without a scenario only the
// start pages count, and the checks after that line may then use the scenario freely.
bool playSession::cancels(Buttons pressed) const {
  if (!(pressed & (Cancel | Menu))) return false;
  if (!scenario) return screens.find<startScreen>()->page() == startContinue;
  if (blocked()) return false;
  if (shownShop(*this)) return true;
  // An open field menu decides alone; while it is saving, the press cancels nothing.
  if (const fieldMenuPage page = menuPage(*this); page != fieldClosed) return page != fieldSaving;
  // In a choice only Cancel counts, not Menu, and only if the choice names an option for it.
  return scenario->Choice && scenario->CancelOption >= 0 && (pressed & Cancel);
}

void playSession::updateAudio(int effect, std::ostream& errors) {
  if (!audio) return;
  if (base::Status st = audio->startOutput(); !st.ok()) {
    // Dropping the audio leaves the session silent: later calls return at the top, so the error is
    // printed once.
    audio.reset();
    notice = "Audio output unavailable";
    errors << st.error().Message() << '\n';
    return;
  }
  std::string song;
  if (scenario) {
    song = scenario->Music;
    if (scenario->Effect >= 0) {
      effect = scenario->Effect;
      // Reset once taken, or the effect would start again every frame. With a key's effect of 3
      // and a scenario's of 7, 7 is played.
      scenario->Effect = -1;
    }
  }
  // Comes after the scenario so that a running battle's music and effect win over both the
  // scenario's and the key's.
  if (battleView* battle = runningBattle(*this)) {
    song = battle->encounter.Music;
    if (battle->effect >= 0) {
      effect = battle->effect;
      battle->effect = -1;
    }
  }
  // A song that fails leaves the audio in place, and the effect below is still started.
  if (base::Status st = audio->play(song); !st.ok()) {
    notice = "Could not play " + song;
    errors << st.error().Message() << '\n';
  }
  if (effect >= 0) audio->synth->Effect(effect);
}

namespace {

// Cells outside the atlas stay blank.
template <typename Image, typename Make>
base::Result<std::vector<image>> cutAtlas(const Image& atlas, int count, Image cell, Make make) {
  std::vector<image> images;
  images.reserve(count);
  for (int i = 0; i < count; i++) {
    kelmo::Rect r = kelmo::TileRect(i);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        int ax = r.Min.X + x, ay = r.Min.Y + y;
        // Tested per pixel, so a tile half over the edge keeps its inner part: in an atlas 40
        // wide, a tile at x 32 copies 8 columns and blanks 24. The blanks must be written, because
        // the one cell is reused and would still hold the previous tile.
        bool inside = ax < atlas.width && ay < atlas.height;
        cell.Set(x, y, inside ? atlas.At(ax, ay) : decltype(atlas.At(0, 0)){});
      }
    auto img = make(cell);
    // One failed image ends the whole cut; those already made are dropped with the vector.
    if (!img) return img.error();
    images.push_back(std::move(*img));
  }
  return images;
}

}  // namespace

base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::PalettedImage& atlas,
                                                 int count) {
  base::PalettedImage cell(32, 32);
  // Set once before the cut, since the loop rewrites only the cell's pixels and every tile shares
  // the atlas's palette.
  cell.palette = atlas.palette;
  return cutAtlas(atlas, count, std::move(cell),
                  [&](const base::PalettedImage& c) { return image::FromPaletted(target, c); });
}

base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::RGBAImage& atlas,
                                                 int count) {
  return cutAtlas(atlas, count, base::RGBAImage(32, 32),
                  [&](const base::RGBAImage& c) { return image::FromRGBA(target, c); });
}

}  // namespace kelplay
