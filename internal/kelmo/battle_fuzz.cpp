// Plays battles from made-up work files and a made-up save: the party, items and spells, the enemies, the
// rounds, the outcome, field magic and the help texts. Input: a record file to replace
// (TakeKelmoFuzzRecord), a count and that many (offset u16, value) changes to a plain save, then the bytes
// from which the random source and the player's choices are taken. The other work files stay plain, made
// once.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/kelmo/battle.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/spells.h"
#include "internal/testkit/kelmo_fuzz_work.h"
#include "internal/testkit/overlay_view.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  size_t n;
  int byte() { return n == 0 ? 0 : (n--, *p++); }
  int below(int limit) { return limit <= 0 ? 0 : byte() % limit; }
};

struct plainWork {
  std::shared_ptr<base::MemoryView> view = std::make_shared<base::MemoryView>();
  // Under the one save of each input.
  base::MemoryView noSaves;
  base::Bytes save;
  std::shared_ptr<const std::vector<kelmo::Item>> items;
  std::shared_ptr<const std::vector<kelmo::FieldSpell>> spells;
  kelmo::MenuWords words;

  plainWork() {
    for (auto& [name, bytes] : testkit::KelmoFuzzRecords()) view->Add(name, bytes);
    save = testkit::KelmoFuzzSave();
    items = std::make_shared<const std::vector<kelmo::Item>>(kelmo::LoadItems(*view).value());
    spells = std::make_shared<const std::vector<kelmo::FieldSpell>>(kelmo::LoadSpells(*view).value());
    words = kelmo::LoadMenuWords(view.get());
    // The help texts depend on the files alone.
    for (const kelmo::Item& item : *items) (void)item.Effect(*spells, words);
    for (const kelmo::FieldSpell& spell : *spells) (void)spell.Effect(words);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const plainWork plain;
  Reader in{data, size};
  auto [name, bytes] = testkit::TakeKelmoFuzzRecord(in.p, in.n);
  // Item and spell lists are read again only when the input replaced their file.
  std::shared_ptr<const std::vector<kelmo::Item>> items = plain.items;
  std::shared_ptr<const std::vector<kelmo::FieldSpell>> spells = plain.spells;
  const auto work = std::make_shared<const testkit::OverlayView>(*plain.view, name, std::move(bytes));
  if (name == kelmo::itemFile) {
    auto read = kelmo::LoadItems(*work);
    if (!read) return 0;
    items = std::make_shared<const std::vector<kelmo::Item>>(std::move(*read));
  }
  if (name == kelmo::spellFile) {
    auto read = kelmo::LoadSpells(*work);
    if (!read) return 0;
    spells = std::make_shared<const std::vector<kelmo::FieldSpell>>(std::move(*read));
  }
  // Empty records all read alike.
  if (name == kelmo::itemFile || name == kelmo::spellFile) {
    for (const kelmo::Item& item : *items) {
      if (item.kind != 0 || !item.Name.empty()) (void)item.Effect(*spells, plain.words);
    }
    for (const kelmo::FieldSpell& spell : *spells) {
      if (!spell.Name.empty()) (void)spell.Effect(plain.words);
    }
  }
  base::Bytes save = plain.save;
  const int changes = in.byte();
  for (int i = 0; i < changes; i++) {
    const size_t at = (static_cast<size_t>(in.byte()) | static_cast<size_t>(in.byte()) << 8) % save.size();
    save[at] = static_cast<std::uint8_t>(in.byte());
  }
  const testkit::OverlayView saves(plain.noSaves, "SAVE1.DAT", std::move(save));
  auto loaded = kelmo::LoadScenario(saves, "SAVE1.DAT");
  if (!loaded.has_value()) return 0;
  kelmo::Scenario& s = **loaded;
  // Decoding the records again would take a quarter of the input's time.
  kelmo::scenarioProbe::holdRecords(s, work, items, spells);
  s.SetAssets(work);
  s.SetRand([&in](int n) { return in.below(n); });

  // The field's uses of items and spells, on one input in four.
  if (in.below(4) == 0) {
    auto party = s.LoadParty(*work);
    if (party.has_value()) {
      const int id = in.byte();
      const int target = in.below(7) - 1;
      const kelmo::Item& item = (*items)[static_cast<size_t>(id)];
      (void)s.EquipItem(id, *items, target);
      (void)s.RemoveEquipment(target, in.below(6), *items);
      (void)s.UseFieldRecovery(id, item, *party, target);
      (void)s.UseSpellItem(id, item, (*spells)[item.spell], *party, target);
      (void)s.LearnFromItem(*work, id, item, target);
      (void)s.SetSwitchFromItem(id, item);
      (void)s.CastFieldSpell((*spells)[static_cast<size_t>(in.byte())], *party, in.below(6) - 1, target);
      (void)s.EquipmentChange(target, in.below(6), in.byte(), *items);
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
