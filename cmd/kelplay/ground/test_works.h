#pragma once

// Small whole works for the player's tests and benchmarks, as file maps.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/kelmo_pictures.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/music_text.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay::testworks {

using files = std::map<std::string, base::Bytes>;

// The title picture's colours: 14 the start pages' background, 0 their interior, 15 their text; the
// whole picture is colour 3.
inline testkit::KelmoPalette titlePalette() {
  testkit::KelmoPalette p{};
  p[0] = {4, 5, 6};
  p[3] = {15, 0, 0};
  p[14] = {1, 2, 3};
  p[15] = {7, 8, 9};
  return p;
}

// The map that the inspection view is tested with: 40 tiles square, all tile 0 but tile 7 at (30, 20).
inline constexpr int inspectedMap = 5;

// Two sound effects of different pitches: 12 (the confirm key's) and 20.
inline constexpr char soundEffects[] =
    "SOUND: @12 40\nTONE1: 300 0 1 1\nVOL1: 15 0 1 1\n"
    "SOUND: @20 40\nTONE1: 120 0 1 1\nVOL1: 15 0 1 1\n";

// One part playing A (440 Hz) for over a second and a half.
inline std::string song() { return testkit::SineToneMML(0) + "1: @0 v16 o4 a1\n"; }

inline base::Bytes bytes(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

// A second-generation work: title picture, party file, one map with its tile set, sound effects and the
// song "SONG".
inline files kelmo() {
  testkit::KelmoWork w;
  testkit::KelmoPicture title;
  title.pixels.assign(640 * 400, 3);
  title.palette = titlePalette();
  w.Add("DAT_RPG/TITLE.DAT", title.Bytes());
  w.Add("DAT_RPG/PLAYER.DAT", testkit::KelmoPlayerFile{}.Bytes());
  testkit::KelmoMap map;
  map.size = 40;
  map.tileAt[{30, 20}] = 7;
  w.AddMap(inspectedMap, map);
  w.Add("ECD_MCP/MCP000.ECD", testkit::KelmoCells{}.Bytes());
  w.Add("SOUND.DAT", bytes(soundEffects));
  w.Add("DAT_BGM/SONG.MML", bytes(song()));
  w.Add("RPG.EXE", base::Bytes{'M', 'Z'});
  return w.files;
}

// A first-generation work that loads and starts.
inline files classic() {
  files f = testkit::ClassicWork().Files();
  f["RPG.EXE"] = base::Bytes{'M', 'Z'};
  return f;
}

inline void write(const std::string& dir, const files& f) {
  for (const auto& [name, data] : f) testkit::WriteFile(dir, name, data);
}

// The work as the program sees it, without a folder.
inline std::shared_ptr<base::MemoryView> view(const files& f) {
  auto v = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : f) v->Add(name, data);
  return v;
}

// The work inside a folder "WORK" of a ZIP archive, or of an LZH archive.
inline base::Bytes zip(const files& f) {
  std::vector<testkit::ZipMember> members;
  for (const auto& [name, data] : f) members.push_back({"WORK/" + name, data});
  return testkit::MakeZip(members);
}

inline base::Bytes lzh(const files& f) {
  std::vector<std::pair<std::string, base::Bytes>> members;
  for (const auto& [name, data] : f) members.emplace_back("WORK/" + name, data);
  return testkit::PackLzh(members, 2);
}

}  // namespace kelplay::testworks
