// Plays a small first-generation work for a bounded number of frames with one of its files replaced by
// the input's: the title menu, the field, the event interpreter, the menus, the shop, the inn, battles on
// the enemy records and the save list. Input: the file (0 for none, else one of files below), a layout
// byte (bit 0: taken as it is, else padded or cut to the file's own length; bit 1: a second save; bit 2:
// the comforts; bits 3-5 all set: the frame composed; bit 6: an encounter at the first step), a u16
// length and the file's bytes, then the presses, one a byte (see press).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/enemies.h"
#include "internal/classic/fake_saves.h"
#include "internal/classic/game.h"
#include "internal/classic/lock_step.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/save_record.h"
#include "internal/classic/state.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_play.h"
#include "internal/testkit/overlay_view.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  size_t n;
  int byte() { return n == 0 ? 0 : (n--, *p++); }
  base::Bytes take(size_t want) {
    const size_t got = want < n ? want : n;
    base::Bytes out(p, p + got);
    p += got;
    n -= got;
    return out;
  }
};

struct workFile {
  const char* name;
  size_t size;  // 0: any length
};

constexpr workFile files[] = {
    {"IVENT00.DAT", 0},
    {"MAP00.DAT", classic::mapBytes},
    {"ENEMY.DAT", classic::enemyFileBytes},
    {"ENEMYMAP.DAT", classic::encounterBytes},
    {"ITEM.DAT", classic::itemCount* classic::itemBytes},
    {"MAGIC.DAT", classic::magicCount* classic::magicBytes},
    {"PLAYER.DAT", classic::playerBytes},
    {"SAVEDATA.1", classic::SaveSize},
};

// Bits 0-1 a direction, held when bit 2 is set; bit 3 Confirm, bit 4 Cancel; bits 5-6 hold the keys
// for one to four frames; bit 7 Shift. A frame with nothing held follows, as waits for a release need.
classic::Input press(int b) {
  classic::Input in;
  if ((b & 4) != 0) {
    in.Up = (b & 3) == 0;
    in.Right = (b & 3) == 1;
    in.Down = (b & 3) == 2;
    in.Left = (b & 3) == 3;
  }
  in.Confirm = (b & 8) != 0;
  in.Cancel = (b & 16) != 0;
  in.Shift = (b & 128) != 0;
  return in;
}

// The work and what no input changes, made once: its save, its tiles and its figures' sprites, which take
// most of the time of starting a play and of its first frames.
struct plainWork {
  std::shared_ptr<base::MemoryView> view = testkit::ClassicPlayWork().View();
  base::Bytes save;
  std::shared_ptr<const classic::Tiles> tiles;
  std::map<std::string, classic::sheetPtr, std::less<>> sprites;

  plainWork() {
    auto fresh = classic::newState(*view);
    auto palette = classic::LoadPalette(*view, "PALET.DAT");
    if (!fresh || !palette) __builtin_trap();
    save = classic::encodeSave(fresh->state, 3, 4);
    tiles = std::make_shared<const classic::Tiles>(classic::LoadTiles(*view, *palette).value());
    // As the play's own sheet cache holds them; no input replaces a figure file.
    const std::vector<base::Color> first =
        tiles->chips.empty() ? std::vector<base::Color>() : tiles->chips.front().palette;
    std::vector<std::string> names;
    for (int figure = 0; figure < 100; figure++) names.push_back(fmt::format("CHR{:02d}.DAT", figure));
    for (char letter = 'A'; letter <= 'Z'; letter++) {
      names.push_back(fmt::format("CHR-{}.DAT", letter));
      names.push_back(fmt::format("CHR_{}.DAT", letter));
    }
    for (const std::string& name : names) {
      if (auto loaded = classic::LoadSprites(*view, name, first))
        sprites[name] = std::make_shared<const std::vector<classic::Picture>>(std::move(*loaded));
    }
  }
};

// As classic::New starts a play, with the plain tiles.
std::unique_ptr<classic::Game> start(base::ViewPtr work, std::shared_ptr<classic::Saves> saves,
                                     const plainWork& plain, base::Rand random, bool firstStepFights) {
  auto game = std::make_unique<classic::Game>();
  classic::logicTask& t = classic::engineSide::task(*game);
  // Before prepare, which loads the player's figure.
  inside(t).field.sprites = plain.sprites;
  if (!classic::prepare(t, std::move(work), plain.tiles).ok()) return nullptr;
  // Encounters come after 16 to 31 steps, more than a bounded play walks.
  if (firstStepFights) inside(t).field.encounter = 1;
  inside(t).saves = std::move(saves);
  inside(t).randomSource = std::move(random);
  if (!classic::engineSide::start(*game, [](classic::logicTask& task) { task.run(); }).ok()) return nullptr;
  return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // A thread started, joined and woken some hundred times for each input would cost most of its time.
  static const classic::switchStacks switched;
  static const plainWork plain;
  Reader in{data, size};
  const int chosen = in.byte() % static_cast<int>(std::size(files) + 1);
  const int layout = in.byte();
  const size_t length = static_cast<size_t>(in.byte()) | static_cast<size_t>(in.byte()) << 8;
  base::Bytes bytes = in.take(length);

  auto saves = std::make_shared<classic::datedSaves>();
  saves->files[classic::SaveName(0)] = plain.save;
  std::string name = "none";
  if (chosen > 0) {
    const workFile& file = files[chosen - 1];
    if ((layout & 1) == 0 && file.size != 0) bytes.resize(file.size, 0);
    name = file.name;
  }
  if (name == classic::SaveName(0)) saves->files[name] = std::move(bytes);
  if ((layout & 2) != 0) saves->files[classic::SaveName(1)] = plain.save;
  auto work = std::make_shared<const testkit::OverlayView>(*plain.view, name, std::move(bytes));

  std::uint32_t seed = 1;
  auto random = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return n <= 0 ? 0 : static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  auto made = start(work, saves, plain, random, (layout & 0x40) != 0);
  if (!made) return 0;
  classic::Game& game = *made;
  if ((layout & 4) != 0) {
    game.ComfortShop();
    game.ComfortEquipment();
    game.ComfortBattle();
    game.ShowItemHelp();
    game.ShowMagicHelp();
    game.ShowSavePreview();
    game.KeepHistory();
    game.SetSaveSlots(8);
  }
  // Frames are bounded. Those of a fixed wait (fades, pauses, scripted walks) read no keys: they pass with
  // none held and spend no press, up to a bound of their own.
  int frames = 0;
  int waited = 0;
  bool running = true;
  while (running && frames < 120 && in.n > 0) {
    while (running && waited < 600 && classic::engineSide::task(game).inFixedWait()) {
      running = game.Update(classic::Input{});
      waited++;
    }
    if (!running) break;
    const int b = in.byte();
    const classic::Input keys = press(b);
    for (int held = 0; held <= (b >> 5 & 3) && running; held++, frames++) running = game.Update(keys);
    if (running) {
      running = game.Update(classic::Input{});
      frames++;
    }
    (void)game.TakeSounds();
  }
  (void)game.VisibleText();
  // Composing paints every pixel of the frame, which costs as much as the rest of the input: one input in
  // eight, into an image made once.
  if ((layout & 0x38) == 0x38) {
    static base::PalettedImage frame(640, 400);
    game.Compose(frame);
  }
  return 0;
}
