// Readers on several threads at once: the member is decoded once and all of them share the bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "internal/lzh/lzh.h"
#include "internal/testkit/testkit.h"

namespace lzh {
namespace {

// Four threads wait at a latch, then ask for the same member together, the even ones through read
// and the odd ones through the file view. After the joins, one more read gives the result that
// each thread's slot is compared with.
TEST(DecodeOnce, ConcurrentReadersShareOneDecoding) {
  auto a = Open(testkit::ReadFile("testdata/jlib_l2_lh1_long.lzh"));
  ASSERT_TRUE(a) << a.error().Message();
  const Entry& e = (*a)->Entries().at(0);
  auto fs = (*a)->FS();
  constexpr int readers = 4;
  std::vector<std::shared_ptr<const Decoded>> shared(readers);
  std::vector<base::Bytes> copies(readers);
  std::latch start(readers);
  std::vector<std::thread> threads;
  for (int i = 0; i < readers; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      if (i % 2 == 0) {
        auto b = (*a)->read(e);
        // Each thread writes its own slot, so the vectors need no lock; a failed read leaves it
        // null or empty, which the comparisons after the joins catch.
        if (b) shared[static_cast<size_t>(i)] = *b;
      } else {
        auto b = fs->ReadFile(e.Name);
        if (b) copies[static_cast<size_t>(i)] = std::move(*b);
      }
    });
  }
  for (auto& t : threads) t.join();
  auto after = (*a)->read(e);
  ASSERT_TRUE(after);
  for (int i = 0; i < readers; ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(shared[static_cast<size_t>(i)].get(), after->get());
    } else {
      EXPECT_TRUE(std::ranges::equal(copies[static_cast<size_t>(i)], **after));
    }
  }
  EXPECT_EQ((*after)->size(), 90000u);
}

}  // namespace
}  // namespace lzh
