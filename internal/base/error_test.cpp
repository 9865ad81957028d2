/*
 * Checks the text and identity of wrapped, detailed and joined errors, then how Result and Status
 * carry values and failures through nested calls. Messages are compared exactly, so changing a
 * separator or the order of parts fails here. The shared constants matter because Is and As match
 * by address.
 */
#include "internal/base/error.h"

#include <gtest/gtest.h>

#include "internal/base/result.h"

namespace base {
namespace {

const Error errNamed = Error::New("named failure");
const ErrorKind kindUnsupported{"unsupported"};

TEST(Error, WrapKeepsCauseAndReadsAsChain) {
  Error e = Wrap(Wrap(errNamed, "event 2 command 0a"), "map 1");
  EXPECT_EQ(e.Message(), "map 1: event 2 command 0a: named failure");
  EXPECT_TRUE(Is(e, errNamed));
  EXPECT_FALSE(Is(e, ErrNotExist));
  // A fresh error with the same text is another error.
  EXPECT_FALSE(Is(Error::New("named failure"), errNamed));
}

TEST(Error, WrappingNothingIsNothing) {
  // Callers can thus wrap an outcome without first testing whether it failed.
  EXPECT_TRUE(Wrap(Error(), "prefix").ok());
  EXPECT_TRUE(Join({Error(), Error()}).ok());
}

TEST(Error, DetailKeepsTheNamedErrorFirst) {
  Error e = Wrap(WithDetail(errNamed, "GAME/MAP.DAT: 3 bytes"), "open GAME/MAP.DAT");
  EXPECT_EQ(e.Message(), "open GAME/MAP.DAT: named failure: GAME/MAP.DAT: 3 bytes");
  EXPECT_TRUE(Is(e, errNamed));
  // The detail is a text, not a cause: a named error's text inside it is not that error.
  EXPECT_FALSE(Is(WithDetail(errNamed, ErrNotExist.Message()), ErrNotExist));
}

TEST(Error, JoinHasOneLinePerPartAndKeepsEach) {
  // The empty middle part must leave no blank line, and ErrNotExist has to be found two levels
  // down, beneath the Wrap.
  Error j = Join({Error::New("first"), Error(), Wrap(ErrNotExist, "open x")});
  EXPECT_EQ(j.Message(), "first\nopen x: file does not exist");
  EXPECT_TRUE(Is(j, ErrNotExist));
}

TEST(Error, KindsAreFoundThroughWrapping) {
  Error e = Wrap(Error::OfKind(kindUnsupported, "lzh: method -lh9- is not supported"), "open A");
  // As returns the inner error itself, so its message lacks the "open A" prefix.
  Error found = As(e, kindUnsupported);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.Message(), "lzh: method -lh9- is not supported");
  EXPECT_TRUE(As(Error::New("other"), kindUnsupported).ok());
}

TEST(Error, PathErrorShape) {
  EXPECT_EQ(PathError("open", "DAT_RPG/ITEM.DAT", ErrNotExist).Message(),
            "open DAT_RPG/ITEM.DAT: file does not exist");
  EXPECT_EQ(ErrInvalid.Message(), "invalid argument");
}

Result<int> half(int v) {
  if (v % 2) return Error::New("odd");
  return v / 2;
}

Result<int> quarter(int v) {
  BASE_ASSIGN_OR_RETURN(int h, half(v));
  BASE_ASSIGN_OR_RETURN(int q, half(h));
  return q;
}

Status checkEven(int v) {
  // Only a failure matters here; the halved value is dropped.
  BASE_RETURN_IF_ERROR(half(v));
  return Ok();
}

TEST(Result, PropagatesValuesAndErrors) {
  ASSERT_TRUE(quarter(8).has_value());
  EXPECT_EQ(*quarter(8), 2);
  // half(6) gives 3 and half(3) fails, so the second step's error leaves quarter with its text
  // unchanged.
  EXPECT_EQ(quarter(6).error().Message(), "odd");
  EXPECT_TRUE(checkEven(4).ok());
  EXPECT_FALSE(checkEven(3).ok());
  Result<std::string> s = std::string("abc");
  EXPECT_EQ(s->size(), 3u);
}

}  // namespace
}  // namespace base
