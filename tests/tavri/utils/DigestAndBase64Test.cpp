/*
 * Checks the MD5 digest and the Base64 coding against published vectors, then at the places where
 * their state matters. Md5 is fed by any number of updates, closed by finalize and only then read,
 * and the tests cover both the order of these calls and the splitting of the input. The Base64
 * tests go through padding, line breaks, state kept between calls and damaged text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <thread>

#include "tavri/utils/Base64.h"
#include "tavri/utils/Md5.h"

namespace tavri::utils {
namespace {

using testing::HasSubstr;

std::string hexOf(const std::vector<unsigned char>& bytes) {
  std::ostringstream out;
  // setw holds for one output only, so it is set again for each byte; the cast prints a number
  // instead of a character. Byte 10 gives "0a".
  for (unsigned char byte : bytes) out << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte);
  return out.str();
}

// Runs the whole sequence update, finalize, getDigest on a fresh object, so that a digest made
// from one piece can serve as the reference for one made from several.
std::string md5Hex(const std::string& text) {
  Md5 md5;
  md5.update(text);
  md5.finalize();
  return hexOf(md5.getDigest());
}

struct Md5Case {
  const char* text;
  const char* digest;
};

// GoogleTest finds this operator through the type's namespace and prints the text of a failing
// case with it.
std::ostream& operator<<(std::ostream& out, const Md5Case& md5Case) { return out << '"' << md5Case.text << '"'; }

// The test suite of RFC 1321, appendix A.5.
class Md5Rfc1321 : public testing::TestWithParam<Md5Case> {};

TEST_P(Md5Rfc1321, MatchesTheReferenceDigest) { EXPECT_EQ(md5Hex(GetParam().text), GetParam().digest); }

INSTANTIATE_TEST_SUITE_P(
    Md5, Md5Rfc1321,
    testing::Values(Md5Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Md5Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
                    Md5Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                    Md5Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
                    Md5Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
                    Md5Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                            "d174ab98d277d9f5a5611c2c9f419d9f"},
                    Md5Case{"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
                            "0",
                            "57edf4a22be3c955ac49da2e2107b67a"}));

// The pieces are 1 + 63 + 500 + 436 = 1000 bytes. The first two fill a block of 64, the third runs
// over seven blocks and leaves 52 bytes waiting, and the fourth has to complete that block first.
TEST(Md5, PiecesGiveTheDigestOfTheWholeAndASecondFinalizeChangesNothing) {
  const std::string text(1000, 'q');
  Md5 pieces;
  pieces.update(text.substr(0, 1));
  pieces.update(reinterpret_cast<const unsigned char*>(text.data()) + 1, 63);  // completes one block
  pieces.update(text.substr(64, 500));
  pieces.update(text.substr(564));
  pieces.finalize();
  const auto digest = pieces.getDigest();
  EXPECT_EQ(hexOf(digest), md5Hex(text));
  pieces.finalize();
  EXPECT_EQ(pieces.getDigest(), digest);
  // The binary form holds the same 16 raw bytes as a string, not their 32 hex digits.
  EXPECT_EQ(pieces.getBinaryDigest(), std::string(digest.begin(), digest.end()));
  EXPECT_EQ(pieces.getBinaryDigest().size(), 16u);
}

TEST(Md5, ReadingBeforeFinalizeOrFeedingAfterwardsIsRefused) {
  Md5 md5;
  md5.update("abc");
  EXPECT_THAT([&] { md5.getDigest(); }, testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(
                                            ": Md5 digest read before finalize (impl_->finalized)")));
  md5.finalize();
  // The refused "d" must leave no trace: the digest read below is still that of "abc".
  EXPECT_THAT([&] { md5.update("d"); }, testing::ThrowsMessage<std::runtime_error>(
                                            testing::HasSubstr(": Md5 updated after finalize (!impl_->finalized)")));
  EXPECT_EQ(hexOf(md5.getDigest()), "900150983cd24fb0d6963f7d28e17f72");
}

// Both members are C strings, which end at the first zero byte, so these cases hold text only; the
// round trip further down covers the zero byte.
struct Base64Case {
  const char* bytes;
  const char* text;
};

std::ostream& operator<<(std::ostream& out, const Base64Case& base64Case) { return out << '"' << base64Case.bytes << '"'; }

// The test vectors of RFC 4648, section 10.
class Base64Rfc4648 : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Rfc4648, EncodesAndDecodes) {
  EXPECT_EQ(encodeBase64(GetParam().bytes), GetParam().text);
  EXPECT_EQ(decodeBase64(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Base64, Base64Rfc4648,
                         testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                         Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                         Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"}));

TEST(Base64, BreaksLinesAfter76CharactersWhenMoreFollows) {
  // 16 bytes are five groups of three and one byte over: six groups of four characters, the last
  // ending in two padding signs.
  const std::string digestSized = encodeBase64(std::string(16, 'x'));
  EXPECT_EQ(digestSized.size(), 24u);
  EXPECT_EQ(digestSized.substr(22), "==");
  const std::string one = encodeBase64(std::string(57, 'x'));
  EXPECT_EQ(one.size(), 76u);
  EXPECT_EQ(one.find('\n'), std::string::npos) << "57 bytes fill exactly one line";
  const std::string two = encodeBase64(std::string(58, 'x'));
  // 58 bytes are one more than a line takes: 76 characters, a line feed and the four of the last
  // group make 81. The assertion stops the test before a shorter text is indexed.
  ASSERT_EQ(two.size(), 81u);
  EXPECT_EQ(two[76], '\n');
  EXPECT_EQ(two.substr(77), "eA==");
  // 114 bytes are twice 57, so 76 + 1 + 76 = 153. Each "xxx" becomes "eHh4", hence the '4' at the
  // end.
  const std::string full = encodeBase64(std::string(114, 'x'));
  EXPECT_EQ(full.size(), 153u) << "two full lines and no line feed after the last";
  EXPECT_EQ(full.back(), '4');
}

// Each text is encoded on its own, whatever came before it on the thread: a long one that
// ended in the middle of a line, an empty one, one encoded on another thread in between.
TEST(Base64, EachTextIsEncodedWithoutTheOnesBefore) {
  EXPECT_EQ(encodeBase64(std::string(58, 'x')).substr(77), "eA==");
  EXPECT_EQ(encodeBase64("f"), "Zg==");
  EXPECT_EQ(encodeBase64(""), "");
  EXPECT_EQ(encodeBase64("foobar"), "Zm9vYmFy");
  std::string other;
  std::thread([&other] { other = encodeBase64("fo"); }).join();
  EXPECT_EQ(other, "Zm8=");
  EXPECT_EQ(encodeBase64("foob"), "Zm9vYg==");
}

TEST(Base64, RoundTripsEveryByteAndSkipsLineBreaks) {
  std::string bytes;
  // All 256 values, zero and those above 127 included. Their text has 344 characters and is
  // therefore broken into lines, so decoding has to skip line feeds here too.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  const std::string text = encodeBase64(bytes);
  EXPECT_EQ(decodeBase64(text), bytes);
  EXPECT_EQ(decodeBase64("Zm9v\r\nYmFy"), "foobar");
}

TEST(Base64, TruncatedTextIsADecodeError) {
  try {
    // Seven characters: the text of "fooba" without its closing padding sign. FAIL records the
    // failure and leaves the test if nothing is thrown.
    decodeBase64("Zm9vYmE");
    FAIL() << "a truncated text decoded";
  } catch (const std::exception& error) {
    EXPECT_THAT(error.what(), HasSubstr("extra characters were found at the end of the encoded data"));
  }
}

}  // namespace
}  // namespace tavri::utils
