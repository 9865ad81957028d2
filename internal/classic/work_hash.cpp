/*
 * Condenses a work's character sheets into one SHA-256 stream and returns its first 8 bytes as
 * hex. Sheet A, sheet B and sheets 0 to 63 are fed in that fixed order; each gives a label, an
 * 8-byte length and its bytes, or a label and a marker when absent.
 */
#include "internal/classic/work_hash.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <fmt/format.h>

namespace classic {

namespace {

struct digestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

base::Result<std::string> WorkHash(const base::FileView* data) {
  if (data == nullptr) return errNoData;
  std::unique_ptr<EVP_MD_CTX, digestFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return base::Error::New("sha-256 unavailable");
  auto feed = [&](const void* p, std::size_t n) { EVP_DigestUpdate(ctx.get(), p, n); };
  auto entry = [&](const std::string& label, const std::vector<std::string>& names) {
    feed(label.data(), label.size());
    // The first name that reads wins; the label is hashed instead of the name, so either spelling
    // gives the same result.
    for (const auto& name : names) {
      auto bytes = data->ReadFile(name);
      if (!bytes) continue;
      std::uint8_t length[8];
      auto n = static_cast<std::uint64_t>(bytes->size());
      // Most significant byte first: 7 bytes of content give seven zero bytes, then 07.
      for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(n >> (56 - 8 * i));
      feed(length, sizeof length);
      feed(bytes->data(), bytes->size());
      return true;
    }
    // All ones cannot be confused with the zero length of an empty file.
    static const std::uint8_t missing[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    feed(missing, sizeof missing);
    return false;
  };
  if (!entry("A", {"CHR-A.DAT", "CHR_A.DAT"})) return errNoSheetA;
  entry("B", {"CHR-B.DAT", "CHR_B.DAT"});
  for (int n = 0; n < 64; ++n) entry(std::to_string(n), {fmt::format("CHR{:02d}.DAT", n)});
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size < 8)
    return base::Error::New("sha-256 unavailable");
  std::string hex;
  for (int i = 0; i < 8; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

}  // namespace classic
