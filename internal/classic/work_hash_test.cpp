/*
 * Checks WorkHash against fixed digests over in-memory views. viewOf turns a map of names and
 * contents into a view, and FoldingView wraps one to match names in any letter case. The table
 * covers alternative spellings and absent or empty sheets; the other tests cover folded names, an
 * unreadable name, a null view and a work without sheet A.
 */
#include "internal/classic/work_hash.h"

#include <gtest/gtest.h>

#include <map>

#include "internal/base/fold.h"

namespace classic {
namespace {

// Resolves names at the top ignoring letter case, as the player's view of a work does.
class FoldingView final : public base::FileView {
 public:
  explicit FoldingView(base::ViewPtr inner) : inner_(std::move(inner)) {}
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    return inner_->ReadFile(resolve(name));
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override {
    return inner_->Stat(resolve(name));
  }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return inner_->ReadDir(name);
  }

 private:
  // Takes the first entry of the top directory that matches. If listing fails or nothing matches,
  // the name goes on unchanged, so the inner view decides the outcome.
  std::string resolve(std::string_view name) const {
    auto list = inner_->ReadDir(".");
    if (list)
      for (const auto& e : *list)
        if (base::EqualFold(e.name, name)) return e.name;
    return std::string(name);
  }
  base::ViewPtr inner_;
};

using Files = std::map<std::string, std::string>;

std::shared_ptr<base::MemoryView> viewOf(const Files& files) {
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& [name, data] : files) view->Add(name, data);
  return view;
}

// Expected values come from a separate script over a standard SHA-256 tool.
TEST(WorkHash, HashesTheCharacterSheets) {
  // The first three rows share one hash: the label A is hashed instead of the file name, and names
  // outside the fixed set are not read. CHR64.DAT lies just past the last numbered sheet, 63.
  struct Case {
    const char* what;
    Files files;
    const char* hash;
  } cases[] = {
      {"only CHR-A.DAT", {{"CHR-A.DAT", "sheet A"}}, "eb509fe76a28c909"},
      {"the other spelling", {{"CHR_A.DAT", "sheet A"}}, "eb509fe76a28c909"},
      {"other files change nothing",
       {{"CHR-A.DAT", "sheet A"}, {"CHR64.DAT", "x"}, {"MAP00.DAT", "y"}, {"CHR-C.DAT", "z"}},
       "eb509fe76a28c909"},
      {"an empty CHR-B.DAT is not a missing one",
       {{"CHR-A.DAT", "sheet A"}, {"CHR-B.DAT", ""}},
       "59b39ca3815bd986"},
      {"numbered sheets",
       {{"CHR-A.DAT", "sheet A"},
        {"CHR-B.DAT", "sheet B"},
        {"CHR00.DAT", "zero"},
        {"CHR07.DAT", "seven"},
        {"CHR63.DAT", "last"}},
       "81f1d0e246a23d79"},
      {"CHR_B.DAT stands in for CHR-B.DAT",
       {{"CHR-A.DAT", "sheet A"},
        {"CHR_B.DAT", "sheet B"},
        {"CHR00.DAT", "zero"},
        {"CHR07.DAT", "seven"},
        {"CHR63.DAT", "last"}},
       "81f1d0e246a23d79"},
  };
  for (const auto& c : cases) {
    auto view = viewOf(c.files);
    auto hash = WorkHash(view.get());
    ASSERT_TRUE(hash.has_value()) << c.what << ": " << hash.error().Message();
    EXPECT_EQ(*hash, c.hash) << c.what;
  }
}

TEST(WorkHash, IgnoresLetterCaseThroughTheWorkView) {
  // WorkHash asks for CHR-A.DAT and the wrapper finds chr-a.dat; the hash is the usual one because
  // the stored name is not fed in.
  FoldingView lower(viewOf({{"chr-a.dat", "sheet A"}}));
  auto hash = WorkHash(&lower);
  ASSERT_TRUE(hash.has_value()) << hash.error().Message();
  EXPECT_EQ(*hash, "eb509fe76a28c909");
}

TEST(WorkHash, AnUnreadableNameMovesOnToTheNext) {
  auto view = viewOf({{"CHR_A.DAT", "sheet A"}});
  // A directory takes the first spelling, so reading it is expected to fail and WorkHash to go on
  // to CHR_A.DAT.
  view->AddDir("CHR-A.DAT");
  auto hash = WorkHash(view.get());
  ASSERT_TRUE(hash.has_value()) << hash.error().Message();
  EXPECT_EQ(*hash, "eb509fe76a28c909");
}

TEST(WorkHash, Failures) {
  auto hash = WorkHash(nullptr);
  ASSERT_FALSE(hash.has_value());
  EXPECT_EQ(hash.error().Message(), "no data");

  // Sheet A is the one required sheet; sheet B and a numbered sheet do not make up for it.
  auto noA = viewOf({{"CHR-B.DAT", "sheet B"}, {"CHR00.DAT", "zero"}});
  hash = WorkHash(noA.get());
  ASSERT_FALSE(hash.has_value());
  EXPECT_EQ(hash.error().Message(), "no CHR-A.DAT");
  EXPECT_TRUE(base::Is(hash.error(), errNoSheetA));
}

}  // namespace
}  // namespace classic
