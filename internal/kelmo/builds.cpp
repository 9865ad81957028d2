/*
 * Recognises a runtime build by its executable: detectBuild reads the file, fingerprint shortens
 * its SHA-256 and knownBuild looks the digits up, with a missing view, an unreadable file or an
 * unknown print all leading to the default switches.
 */
#include "internal/kelmo/builds.h"

#include <openssl/evp.h>

#include <map>

#include <fmt/format.h>

namespace kelmo {

namespace {

const std::map<std::string, buildQuirks>& knownBuilds() {
  // Filled on the first call and kept for the rest of the run, so the iterator in knownBuild stays
  // valid.
  static const std::map<std::string, buildQuirks> builds = [] {
    buildQuirks early;
    early.ignoresEquipment = true;
    early.waitsFullStep = true;
    early.keepsPoisonNote = true;
    buildQuirks later;
    later.keepsFacing = true;
    later.clearsBothLevels = true;
    later.learnsListedSlot = true;
    buildQuirks listed;
    listed.learnsListedSlot = true;
    return std::map<std::string, buildQuirks>{
        {"e314779c", early}, {"bafd8795", early}, {"68a1156a", later}, {"cb0eff61", listed}};
  }();
  return builds;
}

}  // namespace

std::string fingerprint(base::ByteView data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Four bytes are read below, so a shorter digest counts as a failure.
  if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1 || len < 4) return {};
  return fmt::format("{:02x}{:02x}{:02x}{:02x}", md[0], md[1], md[2], md[3]);
}

buildQuirks knownBuild(const std::string& print) {
  auto it = knownBuilds().find(print);
  return it == knownBuilds().end() ? buildQuirks{} : it->second;
}

buildQuirks detectBuild(const base::FileView* files) {
  if (files == nullptr) return {};
  auto exe = files->ReadFile("RPG.EXE");
  if (!exe.has_value()) return {};
  return knownBuild(fingerprint(*exe));
}

}  // namespace kelmo
