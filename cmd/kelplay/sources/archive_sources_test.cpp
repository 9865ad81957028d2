/*
 * Checks how archive bytes become file views, how the game's folder is found in them, and how bad
 * input is refused. Many tests build an archive with the testkit writers, some patch its header
 * bytes in place, and then compare file contents or error texts after openArchive. Others write to
 * a temporary folder and go through openGameFiles, so a path on disk can be held against the same
 * bytes in memory. The locale test also changes process-wide state and puts the old value back at
 * its end.
 */
#include "cmd/kelplay/sources/archive_sources.h"

#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/sources/work_sources.h"
#include "internal/lzh/lzh.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay {
namespace {

using testkit::MakeZip;
using testkit::ZipMember;

base::Bytes bytesOf(std::string_view s) { return base::ToBytes(s); }

// Folds a failure into the returned string, so one comparison checks either the contents or the
// exact error text.
std::string read(const base::FileView& view, std::string_view name) {
  auto r = view.ReadFile(name);
  return r ? std::string(base::AsChars(*r)) : "error: " + r.error().Message();
}

// Depth decides first: "top/Rpg.Exe" is one folder down and beats "deep/er/RPG.EXE" at two. At
// equal depth the byte order of the folder names decides: "Z" (0x5A) comes before "a" (0x61),
// although a comparison blind to case would put "a" first.
TEST(GameRoot, ShallowestFolderHoldingTheProgram) {
  struct Case {
    std::vector<std::string> files;
    std::string root;  // "" for errNoGame
  } cases[] = {
      {{"GAME/RPG.EXE", "GAME/BACKUP/RPG.EXE"}, "GAME"},
      {{"b/rpg.exe", "A/RPG.EXE"}, "A"},
      {{"Z/RPG.EXE", "a/RPG.EXE"}, "Z"},
      {{"x/y/z/RPG.EXE", "RPG.EXE"}, "."},
      {{"deep/er/RPG.EXE", "top/Rpg.Exe"}, "top"},
      {{"README.TXT"}, ""},
      {{"RPG.EXE/inside.dat"}, ""},  // a folder named like the program does not count
      {{}, ""},
  };
  for (const auto& c : cases) {
    auto mem = std::make_shared<base::MemoryView>();
    for (const auto& f : c.files) mem->Add(f, "x");
    auto root = gameRoot(mem);
    // An empty string is free to mean failure, since a program at the top is reported as ".".
    if (c.root.empty()) {
      ASSERT_FALSE(root.has_value());
      EXPECT_TRUE(base::Is(root.error(), errNoGame));
      EXPECT_EQ(root.error().Message(), "no RPG.EXE in the archive");
    } else {
      ASSERT_TRUE(root.has_value()) << root.error().Message();
      EXPECT_EQ(*root, c.root);
    }
  }
}

// A chain of folders "d/d/d/..." as deep as an archive's names can nest, with the program at the bottom.
class deepView final : public base::FileView {
 public:
  explicit deepView(int depth) : depth_(depth) {}
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    return base::PathError("open", name, base::ErrNotExist);
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override {
    return base::PathError("stat", name, base::ErrNotExist);
  }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    // A path of n folders named "d" has n letters and n - 1 slashes, so (2n - 1 + 1) / 2 gives n
    // back: "d/d/d" has 5 characters and yields 3. The top is taken apart because the single
    // character of "." would count as depth 1.
    int depth = name == "." ? 0 : static_cast<int>(name.size() + 1) / 2;
    if (depth < depth_)
      return std::vector<base::DirEntry>{{"d", {"d", 0, 0555, base::FileType::Dir, {}, {}}}};
    return std::vector<base::DirEntry>{{"RPG.EXE", {"RPG.EXE", 2, 0444, base::FileType::Regular, {}, {}}}};
  }

 private:
  int depth_;
};

TEST(GameRoot, DeepFoldersDoNotExhaustTheStack) {
  // A search that called itself once per folder would need 20,000 nested calls here. The result
  // has 20,000 letters and 19,999 slashes.
  auto root = gameRoot(std::make_shared<deepView>(20000));
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->size(), 2 * 20000 - 1);
}

TEST(ArchiveSources, ZipArchivesOpenAsViews) {
  base::Bytes zip = MakeZip({
      {"GAME/", {}, false, false, true},
      {"GAME/RPG.EXE", bytesOf("MZ program")},
      {"GAME/DAT_RPG/PLAYER.DAT", bytesOf("party")},
      {"GAME\\DAT_MAP\\MAP001.DAT", bytesOf("map")},
      {"../escape.txt", bytesOf("never")},
      {"C:/dos/../x", bytesOf("never")},
  });
  auto view = openArchive(zip);
  ASSERT_TRUE(view.has_value()) << view.error().Message();
  EXPECT_EQ(read(**view, "GAME/DAT_RPG/PLAYER.DAT"), "party");
  EXPECT_EQ(read(**view, "GAME/DAT_MAP/MAP001.DAT"), "map");
  // Dropping the ".." and keeping the remainder would make the file appear here under its bare
  // name.
  EXPECT_TRUE(base::Is((*view)->ReadFile("escape.txt").error(), base::ErrNotExist));
  auto top = (*view)->ReadDir(".");
  ASSERT_TRUE(top.has_value());
  // A single entry also shows that no "C:" folder was made, and that the explicit "GAME/" entry,
  // the slash names and the backslash name share one folder.
  ASSERT_EQ(top->size(), 1u);
  EXPECT_EQ(top->at(0).name, "GAME");
  EXPECT_EQ(*gameRoot(*view), "GAME");
}

TEST(ArchiveSources, SelfExtractingZipBehindAProgramStub) {
  base::Bytes stub = bytesOf("MZ");
  stub.resize(3000, 0x90);
  // Built before the stub goes in front, so the offsets recorded in the ZIP count from its own
  // first byte and are 3,000 short of the positions in the joined file.
  base::Bytes zip = MakeZip({{"RPG.EXE", bytesOf("MZ inner")}, {"ITEM.DAT", bytesOf("items")}});
  stub.insert(stub.end(), zip.begin(), zip.end());
  auto view = openArchive(stub);
  ASSERT_TRUE(view.has_value()) << view.error().Message();
  EXPECT_EQ(read(**view, "ITEM.DAT"), "items");
}

TEST(ArchiveSources, RefusalsAndTheirTexts) {
  auto text = openArchive(bytesOf("just some notes, no archive here\n"));
  ASSERT_FALSE(text.has_value());
  EXPECT_TRUE(base::Is(text.error(), errNotArchive));
  EXPECT_EQ(text.error().Message(), "not an LZH or ZIP archive, or a self-extracting archive");

  // One encrypted entry anywhere refuses the whole archive.
  auto enc =
      openArchive(MakeZip({{"GAME/RPG.EXE", bytesOf("MZ")}, {"other/secret.txt", bytesOf("s"), true}}));
  ASSERT_FALSE(enc.has_value());
  EXPECT_TRUE(base::Is(enc.error(), errEncryptedZip));

  // A member over the size bound is refused when it is read; the rest of the work opens, and an
  // encrypted entry still refuses the whole archive.
  for (bool withEncrypted : {false, true}) {
    // HUGE.DAT comes first because the loop below patches just the first header of each kind.
    std::vector<ZipMember> members = {{"HUGE.DAT", bytesOf("h")}, {"RPG.EXE", bytesOf("MZ")}};
    if (withEncrypted) members.push_back({"secret.txt", bytesOf("s"), true});
    base::Bytes zip = MakeZip(members);
    // The first member's uncompressed size, in both of its headers: 80 MiB.
    bool local = false, central = false;
    for (size_t i = 0; i + 4 <= zip.size(); ++i) {
      // Sizes are little-endian, so the byte at offset 3 of the field is the highest: 0x05000000
      // is 83,886,080, and with the stored length of 1 the field reads 83,886,081. The field
      // starts at offset 22 in a local header and at 24 in a central one.
      if (!local && base::U32(zip, i) == 0x04034B50) zip[i + 22 + 3] = 0x05, local = true;
      if (!central && base::U32(zip, i) == 0x02014B50) zip[i + 24 + 3] = 0x05, central = true;
    }
    auto got = openArchive(zip);
    if (withEncrypted) {
      ASSERT_FALSE(got.has_value());
      EXPECT_TRUE(base::Is(got.error(), errEncryptedZip)) << got.error().Message();
      continue;
    }
    ASSERT_TRUE(got.has_value()) << got.error().Message();
    EXPECT_EQ(read(**got, "RPG.EXE"), "MZ");
    EXPECT_EQ(read(**got, "HUGE.DAT"), "error: open HUGE.DAT: zip: unsupported size 83886081");
  }

  // A ZIP signature in front of damaged data gives the ZIP reader's own error.
  base::Bytes damaged = {0x50, 0x4B, 0x03, 0x04};
  damaged.resize(40, 0xFF);
  auto bad = openArchive(damaged);
  ASSERT_FALSE(bad.has_value());
  EXPECT_FALSE(base::Is(bad.error(), errNotArchive)) << bad.error().Message();

  // Opening and finding the program are separate steps: an archive with no members still gives a
  // view, and gameRoot is the one that fails.
  auto empty = openArchive(MakeZip({}));
  ASSERT_TRUE(empty.has_value()) << empty.error().Message();
  EXPECT_TRUE(base::Is(gameRoot(*empty).error(), errNoGame));
}

TEST(ArchiveSources, ZipNames) {
  // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash.
  std::string sjis = "\x95\x5C\\RPG.EXE";
  // Decoding has to come before backslashes become slashes. The other way round, the 0x5C inside
  // the character would turn into a slash and split the name in the wrong place.
  auto view = openArchive(MakeZip({{sjis, bytesOf("MZ")}}));
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(read(**view, "\u8868/RPG.EXE"), "MZ");
  EXPECT_EQ(zipName("a\\b", false), "a/b");
  EXPECT_EQ(zipName("\u8868\\x", true), "\u8868/x");  // valid UTF-8 stays
  EXPECT_EQ(zipName("\xff\xff", true), "\xff\xff");   // undecodable stays raw
}

TEST(ArchiveSources, Utf8FlaggedNamesOpenInAnyLocale) {
  const std::string dir = "\u30b2\u30fc\u30e0";  // ゲーム
  // Copied into a string because a later setlocale call may overwrite what the returned pointer
  // refers to.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    // A locale the system lacks makes setlocale return null and change nothing, so that round is
    // skipped.
    if (!std::setlocale(LC_ALL, locale)) continue;
    SCOPED_TRACE(locale);
    auto view = openArchive(MakeZip({{dir + "/RPG.EXE", bytesOf("MZ"), false, true},
                                     {dir + "/\u30ad\u30e3\u30e9.DAT", bytesOf("chara"), false, true},
                                     {"ascii.txt", bytesOf("a"), false, true}}));
    ASSERT_TRUE(view.has_value()) << view.error().Message();
    EXPECT_EQ(*gameRoot(*view), dir);
    EXPECT_EQ(read(**view, dir + "/\u30ad\u30e3\u30e9.DAT"), "chara");
    EXPECT_EQ(read(**view, "ascii.txt"), "a");
#ifndef _WIN32
    // The reader's own locale does not leak into the caller's thread.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
#endif

    auto enc = openArchive(MakeZip(
        {{dir + "/RPG.EXE", bytesOf("MZ"), false, true}, {dir + "/secret.txt", bytesOf("s"), true, true}}));
    ASSERT_FALSE(enc.has_value());
    EXPECT_TRUE(base::Is(enc.error(), errEncryptedZip)) << enc.error().Message();
  }
  // The locale belongs to the whole process, so later tests would otherwise inherit the last one
  // set.
  std::setlocale(LC_ALL, old.c_str());
}

TEST(ArchiveSources, MemberLargerThanItsDeclaredSizeIsRefused) {
  base::Bytes zip = MakeZip({{"RPG.EXE", bytesOf("0123456789")}});
  // Declare 4 bytes in both headers while 10 are stored.
  for (size_t i = 0; i + 4 <= zip.size(); ++i) {
    // Both headers get the same value, so they agree with each other and only the stored data
    // contradicts them. The length 10 fits the field's lowest byte, so changing that byte is
    // enough.
    if (base::U32(zip, i) == 0x04034B50) zip[i + 22] = 4;  // local uncompressed size
    if (base::U32(zip, i) == 0x02014B50) zip[i + 24] = 4;  // central uncompressed size
  }
  auto view = openArchive(zip);
  ASSERT_TRUE(view.has_value()) << view.error().Message();
  auto data = (*view)->ReadFile("RPG.EXE");
  // Either outcome is accepted, an error or at most the 4 declared bytes; the rule is that a read
  // does not return more than was declared.
  EXPECT_FALSE(data.has_value() && data->size() > 4);
}

TEST(ArchiveSources, ZipMembersReadInAnyOrder) {
  std::vector<ZipMember> members;
  for (const char* name : {"A", "B", "LONG", "C", "D"})
    members.push_back({name, bytesOf(std::string(name) + " bytes")});
  base::Bytes zip = MakeZip(members);
  // LONG declares 4 bytes in both headers and holds 10.
  for (size_t i = 0; i + 50 <= zip.size(); ++i) {
    // The name follows the fixed part of a header, 30 bytes in a local one and 46 in a central
    // one. The loop bound of i + 50 is 46 plus the 4 letters compared, which keeps both subspans
    // inside the data.
    if (base::U32(zip, i) == 0x04034B50 && base::AsChars(base::ByteView(zip).subspan(i + 30, 4)) == "LONG")
      zip[i + 22] = 4;
    if (base::U32(zip, i) == 0x02014B50 && base::AsChars(base::ByteView(zip).subspan(i + 46, 4)) == "LONG")
      zip[i + 24] = 4;
  }
  // LONG appears twice in the last order, so a refused read must neither disturb the members read
  // after it nor change its own answer the second time.
  struct Case {
    const char* what;
    std::vector<std::string> names;
  } cases[] = {
      {"in order", {"A", "B", "C", "D"}},
      {"backwards", {"D", "C", "B", "A"}},
      {"forwards after going back", {"C", "A", "D", "B"}},
      {"after a member that holds more than it says", {"B", "LONG", "C", "A", "LONG", "D"}},
  };
  for (const Case& c : cases) {
    // A new view for each order, so no state left by earlier reads carries over.
    auto view = openArchive(zip);
    ASSERT_TRUE(view.has_value()) << view.error().Message();
    for (const std::string& name : c.names) {
      if (name == "LONG") {
        EXPECT_EQ(read(**view, name), "error: open LONG: zip: member is larger than its declared size")
            << c.what;
      } else {
        EXPECT_EQ(read(**view, name), name + " bytes") << c.what;
      }
    }
  }
}

TEST(ArchiveSources, DeflatedZipMadeByAnotherArchiverReadsLikeItsFolder) {
  testkit::TempDir dir;
  std::string big(20000, 'k');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  testkit::WriteFile(dir.path(), "src/Quest/RPG.EXE", "MZ");
  testkit::WriteFile(dir.path(), "src/Quest/dat_rpg/Player.dat", big);
  // Run from inside src so that the stored names begin with Quest/ and not with the temporary
  // path.
  std::string cmd = "cd '" + dir.Path("src") + "' && zip -qr9 ../quest.zip Quest";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "the zip tool is needed for this test";
  auto files = openGameFiles(dir.Path("quest.zip"));
  ASSERT_TRUE(files.has_value()) << files.error().Message();
  // home comes from the archive's path without its extension, not from the folder inside: "quest"
  // against "Quest".
  EXPECT_EQ(files->home, dir.Path("quest"));
  // The file was packed as Quest/dat_rpg/Player.dat, so this name is found only if letter case is
  // ignored and the view starts below Quest.
  EXPECT_EQ(read(*files->files, "DAT_RPG/PLAYER.DAT"), big);
  EXPECT_EQ(read(*files->files, "rpg.exe"), "MZ");
}

TEST(ArchiveSources, LzhArchivesAndSelfExtractingPrograms) {
  base::Bytes lzh = testkit::PackLzh({{"Quest/RPG.EXE", bytesOf("MZ")},
                                      {"Quest/DAT_RPG/ITEM.DAT", bytesOf("items")},
                                      {"Quest/BIG", base::Bytes(900, 1)}},
                                     2);
  // A program stub whose page count points at the archive: 3 pages, last page 0x80 bytes.
  base::Bytes sfx(1152, 0);
  // A program's header holds the bytes used in its last page at offset 2 and the number of
  // 512-byte pages at offset 4. Two full pages and 0x80 bytes make 2 * 512 + 128 = 1152, exactly
  // where the archive is appended.
  sfx[0] = 'M', sfx[1] = 'Z', sfx[2] = 0x80, sfx[4] = 3;
  sfx.insert(sfx.end(), lzh.begin(), lzh.end());
  for (const base::Bytes& data : {lzh, sfx}) {
    auto view = openArchive(data);
    ASSERT_TRUE(view.has_value()) << view.error().Message();
    EXPECT_EQ(*gameRoot(*view), "Quest");
    EXPECT_EQ(read(**view, "Quest/DAT_RPG/ITEM.DAT"), "items");
  }

  // A member that runs past the end is the LZH reader's failure; ZIP is not tried.
  base::Bytes cut(lzh.begin(), lzh.end() - 400);
  auto bad = openArchive(cut);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(base::Is(bad.error(), lzh::ErrCorrupt)) << bad.error().Message();
}

TEST(ArchiveSources, AWorkPackedEachWayReadsLikeItsFolder) {
  testkit::TempDir dir;
  std::vector<std::pair<std::string, base::Bytes>> files = {{"RPG.EXE", bytesOf("MZ")},
                                                            {"DAT_RPG/PLAYER.DAT", base::Bytes(3080, 7)},
                                                            {"DAT_MAP/MAP001.DAT", bytesOf("m")}};
  std::vector<ZipMember> zipped;
  std::vector<std::pair<std::string, base::Bytes>> lzhed;
  for (const auto& [name, data] : files) {
    testkit::WriteFile(dir.path(), "Quest/" + name, data);
    zipped.push_back({"Quest/" + name, data});
    lzhed.push_back({"Quest/" + name, data});
  }
  testkit::WriteFile(dir.path(), "Quest.zip", MakeZip(zipped));
  testkit::WriteFile(dir.path(), "Quest.lzh", testkit::PackLzh(lzhed, 1));
  for (const char* source : {"Quest", "Quest.zip", "Quest.lzh"}) {
    auto opened = openGameFiles(dir.Path(source));
    ASSERT_TRUE(opened.has_value()) << source << ": " << opened.error().Message();
    // Names are asked for without the Quest/ prefix, although both archives store it: the view
    // starts at the folder that holds RPG.EXE.
    for (const auto& [name, data] : files) {
      auto got = opened->files->ReadFile(name);
      ASSERT_TRUE(got.has_value()) << source << " " << name;
      EXPECT_EQ(*got, data) << source << " " << name;
    }
    // Without their extensions the archive paths become the path of the folder itself, so all
    // three sources share one home.
    EXPECT_EQ(opened->home, dir.Path("Quest"));
  }
}

TEST(ArchiveSources, PlainFileSourceFailsWithTheArchiveError) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "notes.txt", "hello");
  auto files = openGameFiles(dir.Path("notes.txt"));
  ASSERT_FALSE(files.has_value());
  EXPECT_TRUE(base::Is(files.error(), errNotArchive));
}

// A source is judged from its first and last bytes before it is read whole: what can be no archive is
// refused at once, and everything else opens, or fails, exactly as its bytes do in openArchive.
TEST(ArchiveSources, SourcesAreJudgedFromTheirEndsAsTheirBytesWouldBe) {
  const base::Bytes zip = MakeZip({{"RPG.EXE", bytesOf("MZ inner")}});
  base::Bytes lzh = testkit::LzhMemberBytes(testkit::StoredMember("RPG.EXE", bytesOf("MZ inner"), 2));
  // A zero byte where the next header would start ends an LZH archive.
  lzh.push_back(0);
  auto joined = [](std::vector<base::Bytes> parts) {
    base::Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The filling also covers the page count, unlike in the stub of the LZH test: 0x9090 pages reach
  // far beyond 3,000 bytes, so the count does not point at what is appended.
  base::Bytes program = bytesOf("MZ");
  program.resize(3000, 0x90);
  const base::Bytes script = bytesOf("#!/bin/sh\nexit 0\n");
  // The 64 KiB case lies one byte beyond the limit. The tail spans 22 + 65,535 = 65,557 bytes and
  // 65,536 of them are filler, which leaves 21 bytes of the 22-byte end record, so the start of
  // its signature is cut off.
  struct {
    const char* what;
    base::Bytes data;
    bool mayHold;
  } cases[] = {
      {"ZIP", zip, true},
      {"LZH", lzh, true},
      {"ZIP behind a program", joined({program, zip}), true},
      {"LZH behind a program", joined({program, lzh}), true},
      {"ZIP behind a stub that is no program", joined({script, zip}), true},
      {"ZIP end record followed by 64 KiB", joined({script, zip, base::Bytes(65536, 'x')}), false},
      {"plain text", bytesOf("just some notes, no archive here\n"), false},
      {"zeros", base::Bytes(200000, 0), false},
      {"empty", {}, false},
  };
  testkit::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // first and last need a count no larger than the span, so a file shorter than a limit hands in
    // all it has. Head and tail may then overlap, and for the empty case both are empty.
    const size_t head = std::min(c.data.size(), archiveHeadSize),
                 tail = std::min(c.data.size(), archiveTailSize);
    EXPECT_EQ(mayHoldArchive(base::ByteView(c.data).first(head), base::ByteView(c.data).last(tail)),
              c.mayHold);
    testkit::WriteFile(dir.path(), "source", c.data);
    auto fromFile = openGameFiles(dir.Path("source"));
    auto fromBytes = openArchive(c.data);
    ASSERT_EQ(fromFile.has_value(), fromBytes.has_value());
    if (!fromFile) {
      EXPECT_EQ(fromFile.error().Message(), fromBytes.error().Message());
    } else {
      EXPECT_EQ(read(*fromFile->files, "RPG.EXE"), "MZ inner");
    }
    if (!c.mayHold) {
      ASSERT_FALSE(fromFile.has_value());
      EXPECT_TRUE(base::Is(fromFile.error(), errNotArchive));
    }
  }
}

// The views held in memory find, list and fail alike: one tree, made in member order, in each.
TEST(MemberViews, AnswerAlike) {
  // NOTE is first a file and then needed as a folder. The earlier member wins in all three views,
  // and the later one is left out without making the archive fail to open.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"GAME/RPG.EXE", "MZ"},
      {"GAME/DATA/MAP.DAT", "map"},
      {"NOTE", "a file"},
      {"NOTE/X.TXT", "left out: its folder's name is a file's"},
  };
  auto mem = std::make_shared<base::MemoryView>();
  std::vector<ZipMember> zipMembers;
  base::Bytes lzhData;
  for (const auto& [name, data] : files) {
    mem->Add(name, data);
    zipMembers.push_back({name, bytesOf(data)});
    base::Bytes m = testkit::LzhMemberBytes(testkit::StoredMember(name, base::AsBytes(data), 2));
    lzhData.insert(lzhData.end(), m.begin(), m.end());
  }
  lzhData.push_back(0);
  auto zip = openZip(MakeZip(zipMembers));
  ASSERT_TRUE(zip.has_value()) << zip.error().Message();
  auto lzh = lzh::Open(std::move(lzhData));
  ASSERT_TRUE(lzh.has_value()) << lzh.error().Message();
  const std::pair<const char*, base::ViewPtr> views[] = {
      {"memory", mem}, {"zip", *zip}, {"lzh", (*lzh)->FS()}};

  auto stat = [](const base::FileView& v, std::string_view name) {
    auto r = v.Stat(name);
    if (!r) return "error: " + r.error().Message();
    return fmt::format("{} {} {:o}{}", r->name, r->size, r->perm, r->IsDir() ? " dir" : "");
  };
  // A slash marks a folder, and entries stay in the order ReadDir gave, so sorting is checked too:
  // DATA must come before RPG.EXE, although RPG.EXE was added first.
  auto list = [](const base::FileView& v, std::string_view name) {
    auto r = v.ReadDir(name);
    if (!r) return "error: " + r.error().Message();
    std::string out;
    for (const auto& e : *r) out += e.name + (e.IsDir() ? "/ " : " ");
    return out;
  };
  // The texts fix which operation and name an error carries. Reading a folder reports its last
  // component alone, as in "read DATA", while a missing entry reports the whole path under "open",
  // even when Stat was asked.
  struct Case {
    const char* op;
    std::string name;
    std::string want;
  } cases[] = {
      {"read", "GAME/RPG.EXE", "MZ"},
      {"read", "GAME/DATA", "error: read DATA: is a directory"},
      {"read", ".", "error: read .: is a directory"},
      {"read", "NOTE/X.TXT", "error: open NOTE/X.TXT: file does not exist"},
      {"stat", "GAME/RPG.EXE", "RPG.EXE 2 444"},
      {"stat", "GAME/DATA", "DATA 0 555 dir"},
      {"stat", ".", ". 0 555 dir"},
      {"stat", "GAME/NONE", "error: open GAME/NONE: file does not exist"},
      {"stat", "GAME/RPG.EXE/X", "error: open GAME/RPG.EXE/X: file does not exist"},
      {"list", ".", "GAME/ NOTE "},
      {"list", "GAME", "DATA/ RPG.EXE "},
      {"list", "GAME/RPG.EXE", "error: readdir GAME/RPG.EXE: not a directory"},
      {"list", "NONE", "error: open NONE: file does not exist"},
  };
  // Refused for their form, whatever the view holds: "GAME/../GAME" would lead to an existing
  // folder if it were resolved, yet it is an invalid argument.
  const char* invalid[] = {"", "/GAME", "GAME/", "GAME//DATA", "GAME/../GAME", "GAME\\RPG.EXE"};
  for (const auto& [kind, v] : views) {
    SCOPED_TRACE(kind);
    for (const auto& c : cases) {
      // A std::string makes the comparisons below compare text; between two const char* they would
      // compare addresses.
      const std::string op = c.op;
      const std::string got = op == "read"   ? read(*v, c.name)
                              : op == "stat" ? stat(*v, c.name)
                                             : list(*v, c.name);
      EXPECT_EQ(got, c.want) << c.op << " " << c.name;
    }
    for (const char* name : invalid) {
      const std::string want = fmt::format("error: open {}: invalid argument", name);
      EXPECT_EQ(read(*v, name), want);
      EXPECT_EQ(stat(*v, name), want);
      EXPECT_EQ(list(*v, name), want);
    }
  }
}

}  // namespace
}  // namespace kelplay
