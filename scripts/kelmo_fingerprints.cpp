// Finds, for each known runtime fingerprint, a short text whose SHA-256 begins with it, so tests can
// use a real file for every known build. Run by hand through scripts/kelmo_fingerprints.
#include <openssl/sha.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const std::uint32_t kTargets[] = {0xe314779c, 0xbafd8795, 0x68a1156a, 0xcb0eff61};
constexpr int kCount = sizeof(kTargets) / sizeof(kTargets[0]);
constexpr char kPrefix[] = "fingerprint ";
// Leaves out the terminating NUL, so the hashed message is plain text.
constexpr int kPrefixLen = sizeof(kPrefix) - 1;

std::atomic<int> found{0};
std::atomic<bool> done[kCount];
std::mutex printMu;

// Threads share the counters by stride: with 3 threads, the one starting at 1 tries 1, 4, 7, so no
// two hash the same text.
void search(std::uint64_t start, std::uint64_t stride) {
  unsigned char msg[kPrefixLen + 16];
  for (int i = 0; i < kPrefixLen; i++) msg[i] = kPrefix[i];
  unsigned char md[SHA256_DIGEST_LENGTH];
  static const char hex[] = "0123456789abcdef";
  for (std::uint64_t n = start; found.load(std::memory_order_relaxed) < kCount; n += stride) {
    // Fixed width, highest digit first: n = 26 ends in 1a.
    for (int i = 0; i < 16; i++) msg[kPrefixLen + i] = hex[(n >> (60 - 4 * i)) & 15];
    SHA256_CTX c;
    SHA256_Init(&c);
    SHA256_Update(&c, msg, sizeof msg);
    SHA256_Final(md, &c);
    std::uint32_t head =
        std::uint32_t(md[0]) << 24 | std::uint32_t(md[1]) << 16 | std::uint32_t(md[2]) << 8 | md[3];
    for (int t = 0; t < kCount; t++) {
      // The exchange lets one thread claim a target, so found rises once per target and the loops
      // end exactly when all are matched.
      if (head != kTargets[t] || done[t].exchange(true)) continue;
      std::lock_guard<std::mutex> lock(printMu);
      std::printf("%08x %.*s\n", kTargets[t], int(sizeof msg), reinterpret_cast<const char*>(msg));
      std::fflush(stdout);
      found++;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  // Text that atoi reads as 0 also lands here; a stride of 0 would retry one counter forever.
  if (threads < 1) threads = 1;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++) pool.emplace_back(search, std::uint64_t(t), std::uint64_t(threads));
  for (auto& th : pool) th.join();
}
