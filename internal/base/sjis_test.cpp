#include "internal/base/sjis.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "internal/base/quote.h"
#include "internal/base/utf8.h"

namespace base {
namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) out += fmt::format("{}{:02X}", out.empty() ? "" : " ", b);
  return out;
}

#ifndef _WIN32
// glibc's CP932 converter, which the table must agree with (it differs from WHATWG only at 0x80).
class CP932 {
 public:
  CP932() : decoder_(iconv_open("UTF-32LE", "CP932")), encoder_(iconv_open("CP932", "UTF-32LE")) {}
  ~CP932() {
    if (ok()) {
      iconv_close(decoder_);
      iconv_close(encoder_);
    }
  }
  CP932(const CP932&) = delete;
  CP932& operator=(const CP932&) = delete;

  bool ok() const { return decoder_ != kFailed && encoder_ != kFailed; }

  // The one character that bytes make; none when glibc rejects them or they make a different count.
  std::optional<char32_t> Decode(std::string bytes, int* err = nullptr) {
    std::string out = convert(decoder_, bytes, err);
    if (out.size() != 4) return std::nullopt;
    return static_cast<char32_t>(
        static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
        static_cast<unsigned char>(out[2]) << 16 | static_cast<unsigned char>(out[3]) << 24);
  }
  // A byte that glibc holds back as the start of an unfinished pair.
  bool IsLead(unsigned char b) {
    int err = 0;
    return !Decode(std::string(1, static_cast<char>(b)), &err) && err == EINVAL;
  }
  std::optional<std::string> Encode(char32_t c) {
    std::string in(4, '\0');
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    int err = 0;
    std::string out = convert(encoder_, in, &err);
    if (err != 0) return std::nullopt;
    return out;
  }

 private:
  static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

  static std::string convert(iconv_t cd, std::string in, int* err) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[16];
    char* inp = in.data();
    size_t inLeft = in.size();
    char* outp = out;
    size_t outLeft = sizeof out;
    errno = 0;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    int e = r == static_cast<size_t>(-1) ? errno : 0;
    if (err) *err = e;
    if (e != 0) return "";
    return std::string(out, outp);
  }

  iconv_t decoder_;
  iconv_t encoder_;
};

std::string byteString(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(ShiftJIS, DecodesEveryByteAndPairLikeCP932) {
  CP932 cp932;
  ASSERT_TRUE(cp932.ok()) << "glibc has no CP932 converter";

  std::string alone[256];
  bool lead[256];
  for (int b = 0; b < 256; ++b) {
    lead[b] = cp932.IsLead(b);
    auto r = cp932.Decode(byteString({b}));
    // A lead byte with nothing after it is as invalid as a byte that is never a character.
    alone[b] = b == 0x80 ? "\u0080" : r ? RuneString(*r) : "\uFFFD";
  }

  int failures = 0;
  auto check = [&](const std::string& in, const std::string& want) {
    std::string got = DecodeShiftJIS(in);
    Result<std::string> strict = DecodeShiftJISStrict(AsBytes(in));
    bool strictWanted = want.find("\uFFFD") == std::string::npos;
    bool strictRight = strict.has_value() == strictWanted && (!strictWanted || *strict == want);
    if ((got != want || !strictRight) && ++failures <= 20)
      ADD_FAILURE() << hex(in) << ": got " << Quote(got) << ", want " << Quote(want)
                    << (strict.has_value() ? "" : ", strict: " + strict.error().Message());
  };
  for (int a = 0; a < 256; ++a) {
    check(byteString({a}), alone[a]);
    for (int b = 0; b < 256; ++b) {
      std::string want;
      if (!lead[a]) {
        want = alone[a] + alone[b];
      } else if (auto r = cp932.Decode(byteString({a, b}))) {
        want = RuneString(*r);
      } else {
        // A bad pair swallows its trail byte unless that byte is ASCII.
        want = "\uFFFD" + (b < 0x80 ? alone[b] : "");
      }
      check(byteString({a, b}), want);
    }
  }
  EXPECT_EQ(failures, 0);
}

#endif  // the reference converter is glibc's: the table is checked against it on Linux

TEST(ShiftJIS, DecodesTextsAndReportsTheFirstBadOffset) {
  struct Case {
    std::string in, lenient;
    int strictAt;  // -1: strict decoding succeeds
  } cases[] = {
      {"abc \x82\xa0\x83\x41\xb1", "abc \u3042\u30a2\uff71", -1},
      {"\x95\x5c\x8e\xa6", "\u8868\u793a", -1},  // trail 0x5C is no backslash
      {"\xf0\x40\xf9\xfc", "\ue000\ue757", -1},
      {"\x80", "\u0080", -1},
      {"\x81", "\uFFFD", 0},
      {"a\x82", "a\uFFFD", 1},
      {"\x82\xa0\x82", "\u3042\uFFFD", 2},
      {"\x81\x20\x82\xa0", "\uFFFD \u3042", 0},  // ASCII trail read again
      {"\x85\x82\xa0", "\uFFFD\uFFFD", 0},       // other trail consumed with the bad pair
      {"\x82\xa0\x81\x7f", "\u3042\uFFFD\x7f", 2},
      {"ok\xa0\xfd\xfe\xff", "ok\uFFFD\uFFFD\uFFFD\uFFFD", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(hex(c.in));
    EXPECT_EQ(DecodeShiftJIS(c.in), c.lenient);
    // An exact-size heap copy, so that a read past the end shows under the address sanitizer.
    Bytes bytes = ToBytes(c.in);
    EXPECT_EQ(DecodeShiftJIS(bytes), c.lenient);
    Result<std::string> strict = DecodeShiftJISStrict(bytes);
    if (c.strictAt < 0) {
      ASSERT_TRUE(strict.has_value()) << strict.error().Message();
      EXPECT_EQ(*strict, c.lenient);
      continue;
    }
    ASSERT_FALSE(strict.has_value());
    Error wrapped = Wrap(strict.error(), "item 3");
    EXPECT_TRUE(Is(wrapped, ErrShiftJIS));
    EXPECT_EQ(wrapped.Message(), fmt::format("item 3: offset {}: invalid Shift_JIS text", c.strictAt));
  }
}

#ifndef _WIN32
TEST(ShiftJIS, EveryDecodedCharacterEncodesToCP932Choice) {
  CP932 cp932;
  ASSERT_TRUE(cp932.ok()) << "glibc has no CP932 converter";

  // Every character the decoder produces, with the byte strings that produce it.
  std::map<char32_t, std::vector<std::string>> sources;
  auto note = [&](const std::string& in) {
    Result<std::string> text = DecodeShiftJISStrict(AsBytes(in));
    if (!text.has_value()) return;
    DecodedRune d = DecodeRune(*text);
    if (d.size == text->size()) sources[d.rune].push_back(in);
  };
  for (int a = 0; a < 256; ++a) {
    note(byteString({a}));
    for (int b = 0; b < 256; ++b)
      if (DecodeShiftJIS(byteString({a})) == "\uFFFD") note(byteString({a, b}));
  }

  for (const auto& [c, ins] : sources) {
    std::optional<std::string> got = EncodeShiftJIS(c);
    ASSERT_TRUE(got.has_value()) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c));
    SCOPED_TRACE(fmt::format("U+{:04X} -> {}", static_cast<std::uint32_t>(c), hex(*got)));
    EXPECT_EQ(DecodeShiftJIS(*got), RuneString(c));
    if (ins.size() == 1) {
      EXPECT_EQ(*got, ins[0]);
    } else {
      EXPECT_NE(std::find(ins.begin(), ins.end(), *got), ins.end());
    }
    std::optional<std::string> want = c == 0x80 ? "\x80" : cp932.Encode(c);
    EXPECT_EQ(got, want);
  }
}

#endif

TEST(ShiftJIS, EncodesSingleCharacters) {
  struct Case {
    char32_t c;
    std::optional<std::string> want;
  } cases[] = {
      {U'A', "A"},
      {0, std::string(1, '\0')},
      {0x7F, "\x7f"},
      {0x80, "\x80"},
      {0xFF61, "\xa1"},
      {0xFF9F, "\xdf"},
      {0x3042, "\x82\xa0"},
      {0xE000, "\xf0\x40"},
      {0xE757, "\xf9\xfc"},
      {0x2252, "\x81\xe0"},  // also at 87 90 (NEC row 13)
      {0x2160, "\x87\x54"},  // also at FA 4A (IBM)
      {0x2170, "\xfa\x40"},  // also at EE EF (NEC-selected IBM)
      {0xFFE2, "\x81\xca"},  // also at EE F9 and FA 54
      {0xA5, "\x5c"},        // yen sign, one way
      {0x203E, "\x7e"},      // overline, one way
      {0x2212, "\x81\x7c"},  // minus sign as the full-width hyphen-minus
      {0xE758, std::nullopt},
      {0xA0, std::nullopt},
      {0xFFFD, std::nullopt},
      {0xD800, std::nullopt},
      {0x1F600, std::nullopt},
      {0x110000, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EncodeShiftJIS(c.c), c.want) << fmt::format("U+{:04X}", static_cast<std::uint32_t>(c.c));
}

}  // namespace
}  // namespace base
