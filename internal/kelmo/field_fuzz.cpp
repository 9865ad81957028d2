// Plays a made-up map, tile set and save for some frames: the field, the figures, the event
// scripts, saving. The view holds the record files that the scripts read (members, items, spells,
// enemies). Input: a record file to replace (TakeKelmoFuzzRecord), a u16 map length, the map file, 1024
// bytes of tile properties, a count and that many (offset u16, value) changes to a plain save (bits 5 and
// 6 of the count: the quirks of a runtime build), then one byte of input per frame, for up to 32 frames.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "internal/base/file_view.h"
#include "internal/kelmo/enemies.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/saves.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_fuzz_work.h"
#include "internal/testkit/overlay_view.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  size_t n;
  size_t take(size_t want) {
    size_t got = want < n ? want : n;
    p += got;
    n -= got;
    return got;
  }
  int byte() { return n == 0 ? 0 : (n--, *p++); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const base::MemoryView plainRecords = [] {
    base::MemoryView v;
    for (auto& [name, bytes] : testkit::KelmoFuzzRecords()) v.Add(name, bytes);
    return v;
  }();
  static const auto plainItems =
      std::make_shared<const std::vector<kelmo::Item>>(kelmo::LoadItems(plainRecords).value());
  static const auto plainSpells =
      std::make_shared<const std::vector<kelmo::FieldSpell>>(kelmo::LoadSpells(plainRecords).value());
  Reader in{data, size};
  auto [recordName, recordBytes] = testkit::TakeKelmoFuzzRecord(in.p, in.n);
  const size_t mapLen = static_cast<size_t>(in.byte()) | static_cast<size_t>(in.byte()) << 8;
  const std::uint8_t* mapAt = in.p;
  const size_t mapGot = in.take(mapLen);
  base::Bytes mapBytes(mapAt, mapAt + mapGot);
  base::Bytes props(1024, 0);
  const std::uint8_t* propsAt = in.p;
  const size_t got = in.take(1024);
  std::copy(propsAt, propsAt + got, props.begin());

  auto m = kelmo::decodeMap(mapBytes);
  if (!m.has_value()) return 0;

  static const base::Bytes plain = [] {
    base::Bytes save(kelmo::saveBytes, 0);
    save[kelmo::savedFacing] = 2;
    save[kelmo::savedX] = 1;
    save[kelmo::savedY] = 1;
    save[kelmo::savedParty] = 2;
    save[kelmo::savedParty + 2] = 1;
    for (int i = 0; i < 16; i++) save[kelmo::savedInventory + 2 * i] = 255;
    return save;
  }();
  base::Bytes save = plain;
  // Bits 5 and 6 of the count pick the quirks of the earlier or later runtime builds.
  const int counted = in.byte();
  const int changes = counted % 32;
  for (int i = 0; i < changes; i++) {
    const int at = (in.byte() | in.byte() << 8) % kelmo::saveBytes;
    save[at] = static_cast<std::uint8_t>(in.byte());
  }
  save[kelmo::savedMap] = 0;
  save[kelmo::savedMap + 1] = 0;
  if (save[kelmo::savedFacing] == 0 || save[kelmo::savedFacing] % 2 != 0 || save[kelmo::savedFacing] > 8) {
    save[kelmo::savedFacing] = 2;
  }

  const testkit::OverlayView records(plainRecords, recordName, std::move(recordBytes));
  const testkit::OverlayView withMap(records, "DAT_MAP/MAP000.DAT", mapBytes);
  auto work = std::make_shared<const testkit::OverlayView>(
      withMap, fmt::format("DAT_MCP/MCP{:03d}.DAT", m->Tileset), std::move(props));
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save);
  auto loaded = kelmo::LoadScenario(saves, "SAVE1.DAT");
  if (!loaded.has_value()) return 0;
  kelmo::Scenario& s = **loaded;
  // The scenario decodes the records itself only when the input replaced them.
  if (recordName != kelmo::itemFile && recordName != kelmo::spellFile)
    kelmo::scenarioProbe::holdRecords(s, work, plainItems, plainSpells);
  std::uint32_t seed = 1;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return n <= 0 ? 0 : static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  s.SetRand(next);
  s.SetAssets(work);
  kelmo::buildQuirks& quirks = kelmo::scenarioProbe::of(s).quirks;
  if ((counted & 32) != 0) quirks.ignoresEquipment = quirks.waitsFullStep = quirks.keepsPoisonNote = true;
  if ((counted & 64) != 0) quirks.keepsFacing = quirks.clearsBothLevels = quirks.learnsListedSlot = true;
  if (!s.EnterMap(*m).has_value()) return 0;

  // Frames are bounded so that an input costs about a millisecond; longer walks come from more inputs.
  for (int frame = 0; frame < 32; frame++) {
    const int b = in.byte();
    kelmo::FieldInput input{static_cast<kelmo::Direction>((b & 7) % 5), (b & 8) != 0, (b & 16) != 0};
    if (s.Completed || s.ExitRequested) break;
    if (s.Map != 0 || !kelmo::scenarioProbe::walk(s)) {
      s.Map = 0;
      s.Tile = kelmo::Point{s.Tile.X % 160, s.Tile.Y % 160};
      if (!s.EnterMap(*m).has_value()) break;
    }
    if (s.Choice) {
      s.Answer(b % 4);
    } else if (s.Shop) {
      s.Shop.reset();
    } else if (s.ScriptedEncounter(*kelmo::scenarioProbe::walk(s))) {
      kelmo::inside(s).continueAfterEncounter(static_cast<kelmo::BattleResult>(1 + b % 3));
    } else if (s.Busy()) {
      if (!s.AdvanceWithInput((b & 8) != 0, (b & 32) != 0).ok()) s.Abort();
    } else {
      auto r = s.UpdateField(input);
      if (r.has_value() && *r) kelmo::scenarioProbe::walk(s)->battleBackground();
      if (s.Busy() && !s.AdvanceWithInput(false, false).ok()) s.Abort();
    }
    if (frame % 16 == 0) {
      for (const kelmo::Actor& a : s.Actors({})) s.Parts(a, {});
      s.EventBoxes({});
      s.PlayerActor();
      s.Sheets();
      s.MessageHistory();
    }
    if ((b & 0xC0) == 0xC0) (void)s.MarshalSave();
  }
  return 0;
}
