/*
 * Checks how HDF5File lays out datasets on disk, sizes chunk caches, flushes after many operations
 * and refuses writes when space is short. The layout and filter tests write a file in the
 * fixture's temporary folder, close it, and then look at it from outside with h5py, h5dump or a
 * child process. The chunk cache is read through HDF5's C interface from the handles still open in
 * this process. Sizes, messages and counts are compared literally, so a change of wording,
 * rounding or counting in HDF5File shows up here.
 */
#include <hdf5.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/platform/ProgramPath.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

// Shape, chunks, filters (id, flags, parameters), fill time and allocation time, as h5py sees them.
const char* const kLayoutProbe =
    "f = h5py.File(sys.argv[1], 'r')\n"
    "fill = {h5py.h5d.FILL_TIME_NEVER: 'never', h5py.h5d.FILL_TIME_ALLOC: 'alloc', h5py.h5d.FILL_TIME_IFSET: 'ifset'}\n"
    "alloc = {h5py.h5d.ALLOC_TIME_LATE: 'late', h5py.h5d.ALLOC_TIME_EARLY: 'early', h5py.h5d.ALLOC_TIME_INCR: 'incr'}\n"
    "for name in sorted(f.keys()):\n"
    "    d = f[name]\n"
    "    p = d.id.get_create_plist()\n"
    "    filters = [p.get_filter(i)[:3] for i in range(p.get_nfilters())]\n"
    "    print(name, d.shape, d.chunks, filters, fill[p.get_fill_time()], alloc[p.get_alloc_time()])\n";

class HDF5FileLayout : public testing::Test {
protected:
  std::string path() const { return dir_.file("layout.tvl"); }

  test::TempDir dir_;
};

TEST_F(HDF5FileLayout, ChunkingAndCompressionFollowTheProgramsRules) {
  {
    // The inner block ends the HDF5File before h5py and h5dump open the same path.
    HDF5File file(path(), true);
    file.setCompression(true);
    // No chunk size has been set yet: 1000 columns are cut into chunks of 128, while all 10 rows
    // stay together.
    file.createDataSet2D(Hdf5Path("a_compressed"), HDF5File::DataType::Float, 10, 1000);
    // Without rows there is nothing to chunk, so this dataset ends up contiguous and unfiltered
    // although compression is on.
    file.createDataSet2D(Hdf5Path("b_empty"), HDF5File::DataType::Float, 0, 1000);
    // Chunk sizes are capped at the dataset's extent. For 40 x 3000, 16 rows stay 16 and 5000
    // columns shrink to 3000. The 3 x 2 matrix becomes one chunk of 6 elements.
    file.setChunkRows(16);
    file.setChunkColumns(5000);
    file.createDataSet2D(Hdf5Path("c_builder"), HDF5File::DataType::Float, 40, 3000);
    HDF5File::DoubleMatrix small(3, 2);
    file.writeMatrix(Hdf5Path("d_matrix"), small);
    file.setCompression(false);
    file.createDataSet2D(Hdf5Path("e_plain"), HDF5File::DataType::Float, 10, 1000);
    // A long vector is compressed whatever setCompression says, as one chunk of its whole length.
    // 100,000 elements is the last size stored plain, and 100,001 is the first one compressed.
    file.writeVector(Hdf5Path("f_limit"), std::vector<double>(100000, 1.0));
    file.writeVector(Hdf5Path("g_above"), std::vector<double>(100001, 1.0));
    // An existing dataset is opened as it is, whatever the arguments.
    const Hdf5DataSet again = file.createDataSet2D(Hdf5Path("a_compressed"), HDF5File::DataType::Double, 1, 1);
    // The dataset keeps 10 x 1000 although 1 x 1 doubles were asked for, and stays compressed
    // although compression is off by now.
    EXPECT_EQ(file.getDimensions(again), std::make_pair(std::uint64_t{10}, std::uint64_t{1000}));
    EXPECT_TRUE(file.isCompressed(again));
    std::vector<double> values;
    file.readVector(Hdf5Path("g_above"), values);
    EXPECT_EQ(values, std::vector<double>(100001, 1.0));
  }
  // Client values: chunk elements, 10 x 128 = 1280 and 16 x 3000 = 48000.
  EXPECT_EQ(test::runH5py(dir_.path().string(), kLayoutProbe, path()),
            "a_compressed (10, 1000) (10, 128) [(32004, 0, (1280,))] never late\n"
            "b_empty (0, 1000) None [] never late\n"
            "c_builder (40, 3000) (16, 3000) [(32004, 0, (48000,))] never late\n"
            "d_matrix (3, 2) (3, 2) [(32004, 0, (6,))] never late\n"
            "e_plain (10, 1000) None [] never late\n"
            "f_limit (100000,) None [] never late\n"
            "g_above (100001,) (100001,) [(32004, 0, (100001,))] never late\n");
  // Preset to a failure value, so that the zero checked below has to come from the command itself.
  int status = -1;
  const std::string dump = test::commandOutput("h5dump -p -H -d /a_compressed '" + path() + "'", status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(dump, HasSubstr("CHUNKED ( 10, 128 )"));
  EXPECT_THAT(dump, HasSubstr("FILTER_ID 32004"));
  EXPECT_THAT(dump, HasSubstr("PARAMS { 1280 }"));
  EXPECT_THAT(dump, HasSubstr("H5D_FILL_TIME_NEVER"));
  EXPECT_THAT(dump, HasSubstr("H5D_ALLOC_TIME_LATE"));
  // Debian's LZ4 plug-in decodes it for another program too.
  EXPECT_EQ(test::runH5py(dir_.path().string(), "print(h5py.File(sys.argv[1], 'r')['g_above'][-1])\n", path()),
            "1.0\n");
}

// Kept apart from the layout checks so that a missing plug-in is reported by name and not as a
// confusing difference in layout.
TEST_F(HDF5FileLayout, TheLz4FilterIsAvailable) {
  HDF5File file(path(), true);
  EXPECT_GT(H5Zfilter_avail(32004), 0) << "install hdf5-filter-plugin";
}

// Runs in a child process whose HDF5 plug-in path hides the LZ4 filter (see below).
TEST(HDF5FileWithoutLz4, DISABLED_RefusesCompressedDataInsteadOfReadingItEmpty) {
  // The parent test passes the file's path in the environment. Without it the test skips itself,
  // which matters when somebody runs the disabled tests directly.
  const char* file = std::getenv("TAVRI_TEST_COMPRESSED_FILE");
  if (file == nullptr) GTEST_SKIP() << "runs only as the child of MissingFilterIsAClearError";
  // H5Zfilter_avail answers zero for a filter that is not available and a negative number on
  // failure, so both count as out of reach.
  ASSERT_LE(H5Zfilter_avail(32004), 0) << "the filter should be out of reach here";
  HDF5File project(file, false);
  std::vector<double> values;
  const std::string expected =
      "HDF5File::readVector : Compression filter 32004 of dataset /compressed is not available (HDF5 filter plug-in "
      "missing); its data cannot be read or written";
  EXPECT_THAT([&] { project.readVector(Hdf5Path("compressed"), values); },
              ThrowsMessage<Hdf5Exception>(StrEq(expected)));
  EXPECT_THAT([&] { project.openDataSet(Hdf5Path("compressed")); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("HDF5File::openDataSet : Compression filter 32004 of dataset /compressed is not "
                                 "available (HDF5 filter plug-in missing); its data cannot be read or written")));
  // Three values are far below the length at which vectors are compressed, so no filter is needed
  // to read them.
  project.readVector(Hdf5Path("plain"), values);
  EXPECT_EQ(values.size(), 3u) << "uncompressed data stays readable";
  project.setCompression(true);
  EXPECT_THAT([&] { project.createDataSet2D(Hdf5Path("new"), HDF5File::DataType::Float, 2, 2); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("HDF5File::createDataSet2D : Compression filter 32004 of dataset /new is not "
                                 "available (HDF5 filter plug-in missing); its data cannot be read or written")));
  // The refusal must leave no half-made dataset behind under the new name.
  EXPECT_FALSE(project.hasElement(Hdf5Path("new")));
}

TEST_F(HDF5FileLayout, MissingFilterIsAClearError) {
  {
    HDF5File file(path(), true);
    // One element over the limit of 100,000, so this vector is compressed without a call to
    // setCompression.
    file.writeVector(Hdf5Path("compressed"), std::vector<double>(100001, 2.0));
    file.writeVector(Hdf5Path("plain"), std::vector<double>{1, 2, 3});
  }
  // HDF5_PLUGIN_PATH replaces HDF5's default plug-in folder: an empty folder hides the filter.
  std::filesystem::create_directory(dir_.file("plugins"));
  // This program runs itself again, because the plug-in path has to differ from the one this
  // process uses. The DISABLED_ prefix keeps the child test out of normal runs, hence the flag
  // that admits it. Output and errors both go to child.log.
  const std::string command = "HDF5_PLUGIN_PATH='" + dir_.file("plugins") + "' TAVRI_TEST_COMPRESSED_FILE='" +
                              path() + "' '" + platform::getProgramPath() +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter=HDF5FileWithoutLz4.* > '" +
                              dir_.file("child.log") + "' 2>&1";
  EXPECT_EQ(test::runCommand(command), 0);
  std::ifstream childLog(dir_.file("child.log"));
  const std::string output((std::istreambuf_iterator<char>(childLog)), std::istreambuf_iterator<char>());
  // The exit status alone proves too little: it is also zero when the child skips its test or the
  // filter matches none. The log must therefore show one passed test.
  EXPECT_THAT(output, HasSubstr("[  PASSED  ] 1 test.")) << output;
}

// The chunk cache HDF5 gave the open dataset at the path: slots, bytes and preemption weight.
std::string hdf5FileLayoutChunkCache(const std::string& path) {
  // H5F_OBJ_ALL searches all files open in this process, so the caller needs no HDF5 file handle.
  // The list is then cut to the number of ids really delivered.
  std::vector<hid_t> open(static_cast<std::size_t>(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_DATASET)));
  open.resize(static_cast<std::size_t>(H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_DATASET, open.size(), open.data())));
  for (const hid_t dataSet : open) {
    char name[64] = {};
    // Names longer than 63 characters are cut to fit the buffer and would not match. The first
    // dataset with the right name decides the answer.
    if (H5Iget_name(dataSet, name, sizeof(name)) <= 0 || path != name) continue;
    // HDF5 hands out a new property list here, which has to be closed again.
    const hid_t access = H5Dget_access_plist(dataSet);
    std::size_t slots = 0;
    std::size_t bytes = 0;
    double weight = -1;
    H5Pget_chunk_cache(access, &slots, &bytes, &weight);
    H5Pclose(access);
    return std::to_string(slots) + " " + std::to_string(bytes) + " " + std::to_string(weight);
  }
  return "not open";
}

// Datasets take the file's large cache unless LastChunk is asked for, and the choice has to
// outlast a switch from reading to writing.
TEST_F(HDF5FileLayout, ADataSetKeepsTheChunkCacheItWasOpenedWith) {
  const HDF5File::FloatMatrix written(40, 1000, 2.5f);
  {
    HDF5File file(path(), true);
    file.setCompression(true);
    // Chunks of 16 x 1000 floats take 16 x 1000 x 4 = 64,000 bytes, the cache size expected for
    // LastChunk below.
    file.setChunkRows(16);
    file.setChunkColumns(1000);
    file.writeBlock(file.createDataSet2D(Hdf5Path("images"), HDF5File::DataType::Float, 40, 1000), written, 0, 0);
    file.setCompression(false);
    file.writeBlock(file.createDataSet2D(Hdf5Path("plain"), HDF5File::DataType::Float, 40, 1000), written, 0, 0);
  }
  HDF5File file(path(), HDF5File::Access::ReadOnly);
  Hdf5DataSet shared = file.openDataSet(Hdf5Path("images"));
  // 1,000,003 slots, 64 MiB and a preemption weight of 0 apply when openDataSet is given no cache
  // choice.
  const std::string fileCache = "1000003 67108864 0.000000";
  EXPECT_EQ(hdf5FileLayoutChunkCache("/images"), fileCache);
  // Closed first so that a single handle named /images is open at a time. The helper answers for
  // the first match and could otherwise describe this one.
  shared.close();
  // One chunk of 16 x 1000 floats in one slot; a contiguous dataset has no chunks to keep.
  const Hdf5DataSet images = file.openDataSet(Hdf5Path("images"), HDF5File::ChunkCache::LastChunk);
  const Hdf5DataSet plain = file.openDataSet(Hdf5Path("plain"), HDF5File::ChunkCache::LastChunk);
  const std::string lastChunk = "1 64000 1.000000";
  EXPECT_EQ(hdf5FileLayoutChunkCache("/images"), lastChunk);
  // The handles taken above are used again after the switch, so reopening must leave them valid.
  file.reopenForWriting();
  EXPECT_EQ(hdf5FileLayoutChunkCache("/images"), lastChunk) << "reopened as it was opened";
  // Rows 10..20 span two chunks: the second read finds the first chunk gone and decodes it again.
  for (const Hdf5DataSet& dataSet : {images, images, plain}) {
    HDF5File::FloatMatrix read;
    // Both ends are included: rows 10 to 20 are 11 rows and columns 0 to 999 are 1000 columns,
    // which gives the 11,000 values counted below. Rows 10 to 15 lie in the first chunk and 16 to
    // 20 in the second.
    file.readBlock(dataSet, read, 10, 20, 0, 999);
    ASSERT_EQ(read.size1(), 11u);
    EXPECT_EQ(std::count(read.data().begin(), read.data().end(), 2.5f), 11000);
  }
}

// The arithmetic has to be exact: a call added here that HDF5File counts would move the flush.
// createGroup adds nothing to the count.
TEST_F(HDF5FileLayout, EveryCountedOperationCountsAndThe65536thFlushes) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("g"));
  file.setTag(Hdf5Path("g"), "name", "g");  // one counted operation
  test::LogCapture log;
  // Counts all messages HDF5File logs, so a message of another kind would break the test too.
  const auto flushes = [&] { return log.messages("HDF5File").size(); };
  // The loop makes 65,534 calls, and the setTag above is the one that completes 65,535.
  for (int i = 1; i < 65535; ++i) file.countOperation();  // 65,535 in all
  std::int32_t uncounted = 0;
  file.writeValue(Hdf5Path("g/value"), std::int32_t{1});
  file.readValue(Hdf5Path("g/value"), uncounted);
  file.hasTag(Hdf5Path("g"), "name");
  EXPECT_EQ(flushes(), 0u) << "scalars and tag queries are not counted";
  EXPECT_EQ(file.getTag(Hdf5Path("g"), "name"), "g");  // the 65,536th
  EXPECT_EQ(flushes(), 1u);
  EXPECT_EQ(log.messages("HDF5File").front(), "Flushing " + path() + " after 65536 operations");
  // Another 65,535 calls bring the total to 131,071, one short of the next multiple of 65,536.
  for (int i = 1; i < 65536; ++i) file.countOperation();
  EXPECT_EQ(flushes(), 1u);
  file.countOperation();  // the 131,072nd
  EXPECT_EQ(flushes(), 2u);
}

TEST_F(HDF5FileLayout, FreeSpaceCheckUsesTheEstimateWithTenPercentHeadroom) {
  HDF5File file(path(), true);
  // The provider captures this variable by reference, so each later assignment changes the free
  // space that the file sees.
  std::uint64_t available = 1100;
  file.setFreeSpaceProvider([&](const std::string& name) {
    EXPECT_EQ(name, path());
    return available;
  });
  EXPECT_NO_THROW(file.checkFreeSpace(1000)) << "1000 x 1.1 = 1100 fits exactly";
  // 1001 x 1.1 = 1101.1 bytes, or 0.00105009 MB at 1,048,576 bytes each. The available amount is
  // given in whole MB, so 1100 bytes show as 0.
  EXPECT_THAT([&] { file.checkFreeSpace(1001); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Disk full, Available: 0MB, Needed: 0.00105009MB")));

  // 10,000,000 x 1.1 = 11,000,000 bytes = 10.4904... MB; 5,500,000 bytes are 5 whole MB.
  available = 5500000;
  test::LogCapture log;
  EXPECT_THAT([&] { file.checkFreeSpace(10000000); },
              ThrowsMessage<Hdf5Exception>(StrEq("Disk full, Available: 5MB, Needed: 10.4904MB")));
  EXPECT_EQ(log.messages("HDF5File"), std::vector<std::string>{"Disk full, Available: 5MB, Needed: 10.4904MB"});

  // A 100 x 100 double matrix is 80,000 bytes; a seventh while compressed is 11,428, and
  // 11,428 x 1.1 = 12,570.8.
  available = 12571;
  HDF5File::DoubleMatrix matrix(100, 100, 0.0);
  // Without compression the full 80,000 bytes count: x 1.1 = 88,000 bytes, or 0.0839233 MB.
  EXPECT_THAT([&] { file.writeMatrix(Hdf5Path("plain"), matrix); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Disk full, Available: 0MB, Needed: 0.0839233MB")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("plain"))) << "nothing is written";
  file.setCompression(true);
  EXPECT_NO_THROW(file.writeMatrix(Hdf5Path("compressed"), matrix));
  available = 12570;
  // The fraction of a byte counts: 12,570 falls short of 12,570.8. The check applies although the
  // dataset already exists from the write above.
  EXPECT_THAT([&] { file.writeMatrix(Hdf5Path("compressed"), matrix); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Disk full, Available: 0MB, Needed: 0.0119884MB")));

  // Blocks: 100 x 100 floats are 40,000 bytes, a seventh 5,714, x 1.1 = 6,285.4.
  available = 1u << 30;
  // There is ample room while the two datasets are created, so that the limits set afterwards
  // concern writeBlock.
  const Hdf5DataSet packed = file.createDataSet2D(Hdf5Path("packed"), HDF5File::DataType::Float, 100, 100);
  file.setCompression(false);
  const Hdf5DataSet open = file.createDataSet2D(Hdf5Path("open"), HDF5File::DataType::Float, 100, 100);
  available = 6286;
  const HDF5File::FloatMatrix block(100, 100, 1.0f);
  // The estimate follows the dataset and not the file's current setting: compression is off by
  // now, yet the compressed dataset still needs 6,285.4 bytes and fits into 6,286.
  EXPECT_NO_THROW(file.writeBlock(packed, block, 0, 0));
  // The uncompressed dataset needs 40,000 x 1.1 = 44,000 bytes, or 0.0419617 MB.
  EXPECT_THAT([&] { file.writeBlock(open, block, 0, 0); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Disk full, Available: 0MB, Needed: 0.0419617MB")));
}

TEST_F(HDF5FileLayout, RealFreeSpaceIsMeasuredAtTheFilesFolder) {
  HDF5File file(path(), true);
  EXPECT_NO_THROW(file.checkFreeSpace(1));
  // No provider is set, so the available amount depends on the machine and is left open. Half the
  // 64-bit range times 1.1 is about 1.01e19 bytes, which no disk offers and which still lies below
  // the 64-bit limit.
  EXPECT_THAT([&] { file.checkFreeSpace(std::numeric_limits<std::uint64_t>::max() / 2); },
              testing::ThrowsMessage<Hdf5Exception>(testing::AllOf(testing::StartsWith("Disk full, Available: "),
                                                                   testing::EndsWith("MB, Needed: 9.6757e+12MB"))));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
