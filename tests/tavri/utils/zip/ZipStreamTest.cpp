/*
 * Checks the compressed file streams against zlib itself. The writer's output is inflated
 * independently from its raw bytes and also read back through the reader stream, so a mistake
 * shared by both classes would still show. The other tests cover how failures surface: the writer
 * throws from close, while the reader reports through its stream state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tavri/TavriException.h"
#include "tavri/utils/zip/ZipIFStream.h"
#include "tavri/utils/zip/ZipOFStream.h"
#include "tests/support/TempDir.h"

namespace tavri::utils::zip {
namespace {

std::string zipStreamReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Decompresses with zlib itself, independent of the stream classes.
std::string zipStreamInflate(const std::string& compressed) {
  // The capacity is fixed at 1 MiB, and uncompress returns an error for larger results; the sample
  // text takes 78,890 bytes. The length variable goes in as the capacity and comes back as the
  // size produced.
  std::string out(1 << 20, '\0');
  uLongf length = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  out.resize(length);
  return out;
}

// Mixes carriage returns, tabs and line feeds so that any line-end translation would alter the
// text, and repeats itself enough to compress well.
std::string zipStreamSampleText() {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n\tend\n";
  return text;
}

TEST(ZipStreams, WriteOneZlibStreamThatZlibAndTheReaderDecompressExactly) {
  test::TempDir dir;
  const std::string path = dir.file("regions.tvx");
  const std::string text = zipStreamSampleText();
  {
    ZipOFStream out(path);
    ASSERT_TRUE(out);
    out << text;
    out.close();
  }
  const std::string compressed = zipStreamReadBytes(path);
  ASSERT_GE(compressed.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(compressed[1]), 0x9C);
  EXPECT_LT(compressed.size(), text.size() / 4);
  EXPECT_EQ(zipStreamInflate(compressed), text);

  ZipIFStream in(path);
  ASSERT_TRUE(in);
  // Asks for ten bytes more than expected, so surplus output would be noticed. The short read sets
  // eofbit and failbit, which is why only bad() is checked afterwards.
  std::string back(text.size() + 10, '\0');
  in.read(back.data(), static_cast<std::streamsize>(back.size()));
  back.resize(static_cast<std::size_t>(in.gcount()));
  EXPECT_EQ(back, text);
  EXPECT_FALSE(in.bad());
}

TEST(ZipStreams, DestructorFinishesTheStream) {
  test::TempDir dir;
  const std::string path = dir.file("a.z");
  { ZipOFStream(path) << "hello"; }
  // Nothing closed the temporary explicitly, so its destructor must have written the end of the
  // stream; uncompress rejects an incomplete one.
  EXPECT_EQ(zipStreamInflate(zipStreamReadBytes(path)), "hello");
}

TEST(ZipStreams, UnopenableFilesLeaveTheStreamFailed) {
  ZipOFStream out("/no/such/folder/a.z");
  EXPECT_TRUE(out.fail());
  EXPECT_THAT([&] { out.close(); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("Unable to write compressed file")));
  ZipIFStream in("/no/such/folder/a.z");
  EXPECT_TRUE(in.fail());
}

TEST(ZipStreams, AFullDiskIsReportedWhenClosing) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ZipOFStream out("/dev/full");
  // The insertion is not checked itself, since buffered bytes may reach the device only on
  // closing.
  out << zipStreamSampleText();
  try {
    out.close();
    FAIL() << "writing to a full device reported success";
  } catch (const TavriException& error) {
    EXPECT_STREQ(error.what(), "Unable to write compressed file");
  }
}

TEST(ZipStreams, TruncatedOrCorruptDataFailsTheReader) {
  test::TempDir dir;
  const std::string path = dir.file("a.z");
  {
    ZipOFStream out(path);
    out << zipStreamSampleText();
  }
  const std::string whole = zipStreamReadBytes(path);
  // The first variant ends in mid-stream; the second keeps the full length but overwrites the two
  // header bytes.
  for (const std::string& broken : {whole.substr(0, whole.size() / 2), std::string("xx") + whole.substr(2)}) {
    std::ofstream(dir.file("b.z"), std::ios::binary) << broken;
    ZipIFStream in(dir.file("b.z"));
    std::string line, back;
    while (std::getline(in, line)) back += line + "\n";
    // The loop also stops at an ordinary end of input, with eofbit and failbit set, so badbit is
    // what tells damaged data apart.
    EXPECT_TRUE(in.bad()) << "read " << back.size() << " bytes without an error";
  }
}

}  // namespace
}  // namespace tavri::utils::zip
