// Also built for Windows (under wine in CI), where the resolving is the system's own.
#include "internal/base/real_path.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "internal/base/native_path.h"
#include "internal/base/temp_folder_fixture.h"

namespace base {
namespace {

namespace fs = std::filesystem;

TEST(RealPath, PlacesPathsInsideTheirFolderOrNot) {
  tempFolder t("real_path_");
  fs::create_directories(t.path / "Quest" / "DATA");
  fs::create_directories(t.path / "Quest2");
  // The same file name in both folders leaves the folder as the only difference between the inside
  // and outside rows.
  std::ofstream(t.path / "Quest" / "DATA" / "MAP.DAT") << "m";
  std::ofstream(t.path / "Quest2" / "MAP.DAT") << "m";

  EXPECT_FALSE(RealPath(t.at("Quest/none")).has_value());
  auto real = RealPath(t.at("Quest/DATA/MAP.DAT"));
  ASSERT_TRUE(real.has_value());
  // Only the last element is compared, because the temporary folder may itself be reached through
  // a link and resolve to another path.
  EXPECT_EQ(PathFromUTF8(*real).filename(), fs::path("MAP.DAT"));

  // The root counts as inside itself. The last two rows are false because one side does not
  // resolve: no path exists below the file MAP.DAT, and Quest/none was never created, although its
  // text begins with the root.
  struct {
    std::string path, root;
    bool inside;
  } cases[] = {
      {t.at("Quest/DATA/MAP.DAT"), t.at("Quest"), true},
      {t.at("Quest"), t.at("Quest"), true},
      {t.at("Quest/DATA/../DATA/MAP.DAT"), t.at("Quest"), true},
      {t.at("Quest2/MAP.DAT"), t.at("Quest"), false},  // a sibling whose name begins alike
      {t.at("Quest/DATA/MAP.DAT"), t.at("Quest/DATA/MAP.DAT/x"), false},
      {t.at("Quest/none"), t.at("Quest"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolvesInside(c.path, c.root), c.inside) << c.path << " in " << c.root;
}

}  // namespace
}  // namespace base
