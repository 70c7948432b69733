/*
 * Checks how numeric arrays are read from the .ibd file that goes with an imzML document, and how
 * the digests of a whole file are made. The helpers build an array declaration out of XML tags and
 * a file of 16 leading bytes plus chosen values; the tests pass both to readFloatArray,
 * readDoubleArray and arrayBounds. They cover number conversion, reuse of the caller's vector, and
 * refusal of lengths and offsets that do not fit the file. One test reads in a child process with
 * limited memory, to show that a huge declared length is refused before allocation.
 */
#include "tavri/ms/importer/imzml/BinaryDataReading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/FileDigests.h"
#include "tavri/ms/importer/imzml/ImzmlTag.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"
#include "tavri/ms/importer/imzml/InvalidBinaryDataArrayException.h"
#include "tavri/platform/AddressSanitizer.h"
#include "tavri/platform/ReadOnlyFile.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::importer::imzml {
namespace {

const std::string kBinaryDataInvalidType =
    "Invalid data type. The .ibd file may contain a different data type than the .imzML file has specifed.";

ImzmlTag binaryDataReadingTerm(const std::string& accession, const std::string& value = "") {
  ImzmlTag term("cvParam");
  // The vocabulary is the part before the colon: "IMS:1000102" gives cvRef "IMS".
  term.setAttribute("cvRef", accession.substr(0, accession.find(':')));
  term.setAttribute("accession", accession);
  term.setAttribute("name", accession);
  // An empty value leaves the attribute out altogether instead of declaring it empty.
  if (!value.empty()) {
    term.setAttribute("value", value);
  }
  return term;
}

/// An intensity array as the document declares it; without a number type when none is given.
BinaryDataArray binaryDataArray(std::optional<NumberType> numberType, std::uint64_t offset, std::uint64_t encodedLength,
                            std::uint64_t arrayLength) {
  static const std::map<NumberType, std::string> kAccessions{{NumberType::Int32, "MS:1000519"},
                                                             {NumberType::Int64, "MS:1000522"},
                                                             {NumberType::Float32, "MS:1000521"},
                                                             {NumberType::Float64, "MS:1000523"}};
  ImzmlTag tag("binaryDataArray");
  // The real sizes are in the three IMS terms below: offset, number of values and number of bytes
  // in the .ibd file.
  tag.setAttribute("encodedLength", "0");
  tag.addChild(binaryDataReadingTerm("IMS:1000102", std::to_string(offset)));
  tag.addChild(binaryDataReadingTerm("IMS:1000103", std::to_string(arrayLength)));
  tag.addChild(binaryDataReadingTerm("IMS:1000104", std::to_string(encodedLength)));
  tag.addChild(binaryDataReadingTerm("MS:1000515"));
  ImzmlTag groupList("referenceableParamGroupList");
  ImzmlTag group("referenceableParamGroup");
  group.setAttribute("id", "type");
  // The type is declared in a referenced group, not on the array itself, so every test also
  // depends on the reference being resolved. Without a type the group is still present but empty,
  // which makes the type the only thing missing.
  if (numberType) {
    group.addChild(binaryDataReadingTerm(kAccessions.at(*numberType)));
  }
  groupList.addChild(group);
  ImzmlTag ref("referenceableParamGroupRef");
  ref.setAttribute("ref", "type");
  tag.addChild(ref);
  return BinaryDataArray(tag, ReferenceableParamGroupList(groupList));
}

// Copies the values as they lie in memory, in the byte order of the machine running the test.
template <typename T>
std::string binaryDataBytesOf(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

/// A binary file of 16 UUID bytes followed by the given bytes.
class BinaryDataIbdFile {
public:
  // The temporary stream is closed at the end of the statement, so all bytes are in the file
  // before open() can be called.
  explicit BinaryDataIbdFile(const std::string& payload) : path_(dir_.file("data.ibd")) {
    std::ofstream(path_, std::ios::binary) << std::string(16, '\x11') << payload;
  }
  platform::ReadOnlyFile open() const { return platform::ReadOnlyFile(path_); }
  const std::string& path() const { return path_; }

private:
  ::tavri::test::TempDir dir_;
  // Has to stay below dir_: members are initialised in the order of declaration, and the path is
  // made from the directory.
  std::string path_;
};

std::vector<float> binaryDataHundredFloats() {
  std::vector<float> values(100);
  for (int k = 0; k < 100; ++k) {
    // Gives 100, 100.5 and so on up to 149.5. Halves are exact in binary, so the tests can compare
    // with ==.
    values[k] = 0.5f * k + 100.0f;
  }
  return values;
}

// Offsets follow from the sizes: the floats take 16 to 416, the padding byte makes the next array
// start at 417, the three 64-bit integers end at 441, the three 32-bit ones at 453, and the
// doubles run to 477.
TEST(BinaryDataReading, ReadsEveryKindConvertedFromItsStoredForm) {
  const std::vector<float> floats = binaryDataHundredFloats();
  const std::vector<std::int64_t> longs{-3, (std::int64_t{1} << 53) + 1, 7};  // 2^53 + 1 rounds to 2^53
  // The smallest and largest 32-bit integer; both are exact as double. The smallest is written as
  // a difference because 2147483648 does not fit an int literal.
  const std::vector<std::int32_t> ints{-2147483647 - 1, 0, 2147483647};
  const std::vector<double> doubles{0.1, 1e300, -2.5};
  // one byte of padding puts every array after the first on an odd address
  const BinaryDataIbdFile ibd(binaryDataBytesOf(floats) + "x" + binaryDataBytesOf(longs) + binaryDataBytesOf(ints) + binaryDataBytesOf(doubles));
  const auto file = ibd.open();

  EXPECT_EQ(readFloatArray(file, binaryDataArray(NumberType::Float32, 16, 400, 100)), floats);
  EXPECT_EQ(readDoubleArray(file, binaryDataArray(NumberType::Int64, 417, 24, 3)),
            (std::vector<double>{-3, 9007199254740992.0, 7}));
  EXPECT_EQ(readDoubleArray(file, binaryDataArray(NumberType::Int32, 441, 12, 3)),
            (std::vector<double>{-2147483648.0, 0, 2147483647.0}));
  EXPECT_EQ(readDoubleArray(file, binaryDataArray(NumberType::Float64, 453, 24, 3)), doubles);
  // 1e300 has no float: rounding gives infinity, 0.1 its nearest float
  EXPECT_EQ(readFloatArray(file, binaryDataArray(NumberType::Float64, 453, 24, 3)),
            (std::vector<float>{0.1f, INFINITY, -2.5f}));
}

TEST(BinaryDataReading, ReadsIntoTheMemoryOfTheVectorGiven) {
  const std::vector<float> floats = binaryDataHundredFloats();
  const std::vector<double> doubles{0.1, 1e300, -2.5};
  const BinaryDataIbdFile ibd(binaryDataBytesOf(floats) + binaryDataBytesOf(doubles));
  const auto file = ibd.open();
  // Larger than any result below and filled with -1, so leftover elements would show in the
  // comparison. Shrinking a vector keeps its memory, which is why the pointer can stay the same
  // for 100 and then for 3 values.
  std::vector<float> values(200, -1.0f);
  const float* memory = values.data();
  readFloatArray(file, binaryDataArray(NumberType::Float32, 16, 400, 100), "floats", values);
  EXPECT_EQ(values, floats);
  EXPECT_EQ(values.data(), memory);
  // converted from their stored form, into the same memory again
  readFloatArray(file, binaryDataArray(NumberType::Float64, 416, 24, 3), "doubles", values);
  EXPECT_EQ(values, (std::vector<float>{0.1f, INFINITY, -2.5f}));
  EXPECT_EQ(values.data(), memory);
  std::vector<double> wide(3, 7.0);
  // Twelve bytes are the first three of the hundred floats, widened to double.
  readDoubleArray(file, binaryDataArray(NumberType::Float32, 16, 12, 3), "floats", wide);
  EXPECT_EQ(wide, (std::vector<double>{100.0, 100.5, 101.0}));
}

TEST(BinaryDataReading, BoundsReadOnlyTheFirstAndLastElement) {
  const BinaryDataIbdFile ibd(binaryDataBytesOf(std::vector<double>{100, 150, 200}));
  // The result is ordered count, last, first; swapping the last two names would still compile.
  const auto [count, last, first] = arrayBounds(ibd.open(), binaryDataArray(NumberType::Float64, 16, 24, 3));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(last, 200.0);
  EXPECT_EQ(first, 100.0);
}

struct BinaryDataRefusalCase {
  const char* name;
  std::uint64_t offset;
  std::uint64_t encodedLength;
  std::uint64_t arrayLength;
  // The whole expected message, compared for equality, so a change of wording in the readers has
  // to be made here too.
  std::string message;
};

class BinaryDataRefusal : public testing::TestWithParam<BinaryDataRefusalCase> {};

// The file holds 16 + 400 bytes; every refusal comes before anything is read or allocated.
TEST_P(BinaryDataRefusal, NamesTheArrayInEveryReader) {
  const BinaryDataIbdFile ibd(binaryDataBytesOf(binaryDataHundredFloats()));
  const auto file = ibd.open();
  // Built outside the lambdas below, so an exception can only come from the reader under test and
  // not from the declaration.
  const auto array = binaryDataArray(NumberType::Float32, GetParam().offset, GetParam().encodedLength,
                                 GetParam().arrayLength);
  const std::string name = "Spectrum 4 (id \"x=1,y=2\"), intensity array";
  const auto refused = testing::ThrowsMessage<std::runtime_error>(testing::StrEq(GetParam().message));
  EXPECT_THAT([&] { readFloatArray(file, array, name); }, refused);
  EXPECT_THAT([&] { readDoubleArray(file, array, name); }, refused);
  EXPECT_THAT([&] { arrayBounds(file, array, name); }, refused);
}

// Must equal the name used in the test body above, since the expected messages are put together
// from it.
const std::string kBinaryDataArrayName = "Spectrum 4 (id \"x=1,y=2\"), intensity array";

// The order of the checks shows in partialElement: 16 + 402 = 418 also lies past the end at 416,
// yet the mismatch of bytes and values is what gets reported. The cases about the end of the file
// therefore declare matching sizes, such as 400 bytes for 100 values at offset 20, which ends at
// 420. hugeLength matches as well, with 4 * 10^15 bytes for 10^15 values.
INSTANTIATE_TEST_SUITE_P(
    Readers, BinaryDataRefusal,
    testing::Values(
        BinaryDataRefusalCase{"partialElement", 16, 402, 100, kBinaryDataInvalidType + " " + kBinaryDataArrayName + ": 402 bytes for 100 values of 4 bytes."},
        BinaryDataRefusalCase{"moreElementsThanDeclared", 16, 400, 99, kBinaryDataInvalidType + " " + kBinaryDataArrayName + ": 400 bytes for 99 values of 4 bytes."},
        BinaryDataRefusalCase{"fewerElementsThanDeclared", 16, 396, 100, kBinaryDataInvalidType + " " + kBinaryDataArrayName + ": 396 bytes for 100 values of 4 bytes."},
        BinaryDataRefusalCase{"noElements", 16, 0, 0, kBinaryDataArrayName + ": the array holds no values (external array length 0)."},
        BinaryDataRefusalCase{"pastTheEnd", 20, 400, 100, kBinaryDataArrayName + ": 400 bytes at offset 20 reach beyond the end of the .ibd file (416 bytes)."},
        BinaryDataRefusalCase{"offsetPastTheEnd", 1000, 4, 1, kBinaryDataArrayName + ": 4 bytes at offset 1000 reach beyond the end of the .ibd file (416 bytes)."},
        // offset + length wraps around 2^64 to 12: still refused
        BinaryDataRefusalCase{"sumOverflows", 18446744073709551612ull, 16, 4, kBinaryDataArrayName + ": 16 bytes at offset 18446744073709551612 reach beyond the end of the .ibd file (416 bytes)."},
        BinaryDataRefusalCase{"hugeLength", 16, 4000000000000000ull, 1000000000000000ull, kBinaryDataArrayName + ": 4000000000000000 bytes at offset 16 reach beyond the end of the .ibd file (416 bytes)."}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception comes from building the array declaration, so no reader and no file are needed.
TEST(BinaryDataReading, ArrayWithoutNumberTypeIsNotRead) {
  EXPECT_THAT([] { binaryDataArray(std::nullopt, 16, 400, 100); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("numberType not specified")));
}

/// Exit code of reading 10^15 values with 1 GiB of address space left: 0 refused, 2 out of
/// memory, 1 read.
[[noreturn]] void binaryDataReadHugeArray(const platform::ReadOnlyFile& file) {
  long pages = 0;
  // The first number in statm is the size of the process's address space in pages. If it cannot be
  // read, pages stays 0 and the limit becomes 1 GiB in all.
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) {
      pages = 0;
    }
    std::fclose(statm);
  }
  rlimit addressSpace{};
  // Counts a page as 4096 bytes and adds 2^30 on top of what is already mapped. Lowering the hard
  // limit too cannot be undone without privileges, so this must run in a process that ends
  // afterwards.
  addressSpace.rlim_cur = addressSpace.rlim_max = static_cast<rlim_t>(pages) * 4096 + (rlim_t{1} << 30);
  setrlimit(RLIMIT_AS, &addressSpace);
  try {
    readFloatArray(file, binaryDataArray(NumberType::Float32, 16, 4000000000000000ull, 1000000000000000ull));
  } catch (const std::bad_alloc&) {
    // _Exit ends the process at once, without destructors or exit handlers that might need memory
    // under the new limit.
    std::_Exit(2);
  } catch (const std::runtime_error&) {
    std::_Exit(0);
  }
  std::_Exit(1);
}

TEST(BinaryDataReadingDeathTest, HugeLengthIsRefusedWithinOneGibOfAddressSpace) {
  if (platform::isAddressSanitizerActive()) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  const BinaryDataIbdFile ibd(binaryDataBytesOf(binaryDataHundredFloats()));
  const auto file = ibd.open();
  // EXPECT_EXIT runs the call in a child process, so the memory limit does not reach the remaining
  // tests.
  EXPECT_EXIT(binaryDataReadHugeArray(file), testing::ExitedWithCode(0), "");
}

TEST(FileDigests, DigestTheWholeFileOverSeveralBlocks) {
  ::tavri::test::TempDir dir;
  const std::string path = dir.file("blocks.ibd");
  // 20485 bytes are twice 10240 and 5 more, so reading in blocks of that size ends with a short
  // one.
  std::string content(10240 * 2 + 5, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) {
    // 251 does not divide 10240, so the pattern is out of step from block to block: the second
    // starts with 200, the third with 149. A block repeated or left out therefore changes the
    // digest.
    content[i] = static_cast<char>(i % 251);
  }
  std::ofstream(path, std::ios::binary) << content;
  auto hex = [](const std::vector<unsigned char>& bytes) {
    std::string text;
    // Two hexadecimal digits and the closing zero.
    char digits[3];
    for (unsigned char byte : bytes) {
      std::snprintf(digits, sizeof(digits), "%02x", byte);
      text += digits;
    }
    return text;
  };
  // expected digests from Python's hashlib over the same bytes
  EXPECT_EQ(hex(fileSha1(path)), "3e07d8c247081a4702cd702bfd1f466413ef7443");
  EXPECT_EQ(hex(fileMd5(path)), "424126fa828fae5ab307869547ca43ef");
}

TEST(FileDigests, MissingFileIsNamed) {
  ::tavri::test::TempDir dir;
  // Only the name is made; nothing creates the file.
  const std::string path = dir.file("missing.ibd");
  EXPECT_THAT([&] { fileSha1(path); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("No such file: " + path)));
  EXPECT_THAT([&] { fileMd5(path); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("No such file: " + path)));
}

}  // namespace
}  // namespace tavri::ms::importer::imzml
