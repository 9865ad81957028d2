// Plays battles from made-up work files and a made-up save: the party, items and spells, the enemies, the
// rounds, the outcome, field magic and the help texts. Input: a count and that many (offset u16, value)
// changes to a plain save, then the bytes from which the random source and the player's choices are taken.
// The work files stay plain, made once: their readers have a target of their own, and reading them anew
// for every input would cost most of its time.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "internal/base/file_view.h"
#include "internal/kelmo/battle.h"
#include "internal/kelmo/scenario.h"
#include "internal/testkit/kelmo_battle.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  size_t n;
  int byte() { return n == 0 ? 0 : (n--, *p++); }
  int below(int limit) { return limit <= 0 ? 0 : byte() % limit; }
};

constexpr size_t playerAt = 0;
constexpr size_t itemAt = playerAt + 3080;
constexpr size_t spellAt = itemAt + 10240;
constexpr size_t saveAt = spellAt + 20480;
constexpr size_t total = saveAt + 8112;

base::Bytes plainFiles() {
  base::Bytes b(total, 0);
  for (int m = 0; m < 2; m++) {
    std::uint8_t* r = &b[saveAt + 80 * m];
    r[0] = 1;
    r[1] = 1;
    r[16] = r[18] = 50;
    r[32] = 20;
    for (int i = 40; i < 75; i++) r[i] = 255;
    b[playerAt + 200 * m + 100] = 99;
  }
  b[saveAt + 968] = 2;
  b[saveAt + 1054] = 2;
  b[saveAt + 1056] = 1;
  for (int i = 0; i < 256; i++) b[saveAt + 1640 + 2 * i] = 255;
  b[itemAt + 40 * 3 + 17] = 6;
  b[itemAt + 40 * 3 + 25] = 20;
  b[spellAt + 80 * 4] = 'F';
  b[spellAt + 80 * 4 + 17] = 2;
  b[spellAt + 80 * 4 + 20] = 0x80;
  return b;
}

base::Bytes slice(const base::Bytes& b, size_t at, size_t n) {
  return base::Bytes(b.begin() + at, b.begin() + at + n);
}

// Groups of one to three enemies that between them take every kind of action, change form and drop.
base::Bytes enemies() {
  testkit::KelmoEnemyFile file;
  file.enemies[1] = {.name = "A", .hp = 30, .attack = 8, .speed = 5, .dropChance = 50, .drop = 3};
  file.enemies[2] = {.name = "B", .hp = 20, .mp = 20, .attack = 6, .actions = {{1, 4}, {0, 0}, {2, 0}}};
  file.enemies[3] = {.name = "C",
                     .hp = 15,
                     .speed = 20,
                     .escape = 50,
                     .formAt = 10,
                     .form = 4,
                     .actions = {{3, 0}, {4, 0}, {5, 0}, {6, 0}}};
  file.enemies[4] = {.name = "D", .hp = 40, .attack = 12, .actions = {{0, 0}, {5, 0}}, .large = true};
  file.groups[0] = {1, 255, 255, 255, 255};
  file.groups[1] = {2, 3, 255, 255, 255};
  file.groups[2] = {1, 2, 3, 255, 255};
  file.groups[3] = {4, 255, 255, 255, 255};
  return file.Bytes();
}

struct plainWork {
  std::shared_ptr<base::MemoryView> view = std::make_shared<base::MemoryView>();
  base::Bytes save;
  std::vector<kelmo::Item> items;
  std::vector<kelmo::FieldSpell> spells;
  kelmo::MenuWords words;

  plainWork() {
    const base::Bytes files = plainFiles();
    view->Add("DAT_RPG/PLAYER.DAT", slice(files, playerAt, 3080));
    view->Add("DAT_RPG/ITEM.DAT", slice(files, itemAt, 10240));
    view->Add("DAT_RPG/MAGIC.DAT", slice(files, spellAt, 20480));
    view->Add("DAT_RPG/ENEMY.DAT", enemies());
    save = slice(files, saveAt, 8112);
    items = kelmo::LoadItems(*view).value();
    spells = kelmo::LoadSpells(*view).value();
    words = kelmo::LoadMenuWords(view.get());
    // The help texts depend on the files alone.
    for (const kelmo::Item& item : items) (void)item.Effect(spells, words);
    for (const kelmo::FieldSpell& spell : spells) (void)spell.Effect(words);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const plainWork plain;
  Reader in{data, size};
  base::Bytes save = plain.save;
  const int changes = in.byte();
  for (int i = 0; i < changes; i++) {
    const size_t at = (static_cast<size_t>(in.byte()) | static_cast<size_t>(in.byte()) << 8) % save.size();
    save[at] = static_cast<std::uint8_t>(in.byte());
  }
  const std::shared_ptr<base::MemoryView>& work = plain.view;
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", std::move(save));
  auto loaded = kelmo::LoadScenario(saves, "SAVE1.DAT");
  if (!loaded.has_value()) return 0;
  kelmo::Scenario& s = **loaded;
  s.SetAssets(work);
  s.SetRand([&in](int n) { return in.below(n); });

  // The field's uses of items and spells, on one input in four.
  if (in.below(4) == 0) {
    const std::vector<kelmo::Item>& items = plain.items;
    const std::vector<kelmo::FieldSpell>& spells = plain.spells;
    auto party = s.LoadParty(*work);
    if (party.has_value()) {
      const int id = in.byte();
      const int target = in.below(7) - 1;
      const kelmo::Item& item = items[static_cast<size_t>(id)];
      (void)s.EquipItem(id, items, target);
      (void)s.RemoveEquipment(target, in.below(6), items);
      (void)s.UseFieldRecovery(id, item, *party, target);
      (void)s.UseSpellItem(id, item, spells[item.spell], *party, target);
      (void)s.LearnFromItem(*work, id, item, target);
      (void)s.SetSwitchFromItem(id, item);
      (void)s.CastFieldSpell(spells[static_cast<size_t>(in.byte())], *party, in.below(6) - 1, target);
      (void)s.EquipmentChange(target, in.below(6), in.byte(), items);
    }
  }

  auto started =
      kelmo::StartBattle(*work, s, kelmo::Encounter{static_cast<std::uint8_t>(in.below(5)), 0, ""});
  if (!started.has_value()) return 0;
  kelmo::Battle& b = **started;
  // Eight rounds settle most battles of these groups; longer ones come from more inputs.
  for (int round = 0; round < 8 && b.Result == kelmo::BattleActive; round++) {
    const int choice = in.below(4);
    if (choice == 0 && b.TryEscape()) break;
    if (choice == 1) {
      b.BeginPursuit();
    } else {
      std::vector<kelmo::BattleMove> moves;
      moves.reserve(b.Party.size());
      for (size_t i = 0; i < b.Party.size(); i++) {
        kelmo::BattleMove m;
        m.Target = in.below(8) - 1;
        m.Guard = in.below(4) == 0;
        m.UseItem = in.below(4) == 0;
        m.Item = static_cast<std::uint8_t>(in.byte());
        auto known = b.Spells(static_cast<int>(i));
        if (!known.empty() && in.below(3) == 0)
          m.Magic = known[static_cast<size_t>(in.below(static_cast<int>(known.size())))];
        moves.push_back(std::move(m));
      }
      b.BeginRound(moves);
    }
    int turns = 0;
    while (b.NextTurn().second) {
      // A round plays each queued action once, plus answers and requeued forms; it always ends.
      if (++turns > 1000) __builtin_trap();
    }
  }
  (void)b.Promotions();
  (void)b.DropName();
  (void)b.Items();
  for (int id = 0; id < 256; id++) (void)b.ItemAim(id);
  s.FinishBattle(b);
  return 0;
}
