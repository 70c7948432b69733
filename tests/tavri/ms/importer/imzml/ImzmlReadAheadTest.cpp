#include "tavri/ms/importer/imzml/ImzmlReadAhead.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tavri/platform/ReadOnlyFile.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::importer::imzml {
namespace {

/// A binary file of 16 head bytes and spectra of float intensities, each after a gap of filler
/// bytes, then trailing bytes; spectrum k's values are k + i. Its spectra lie in file order or
/// in the reverse order.
struct ReadAheadFile {
  std::string bytes;
  std::vector<ImzmlReadAhead::Extent> extents;

  ReadAheadFile(std::uint64_t spectra, std::uint64_t values, std::uint64_t gap, std::uint64_t trailing, bool reversed)
      : extents(spectra) {
    const auto filler = [this](std::uint64_t count) {
      for (std::uint64_t i = 0; i < count; ++i) bytes += static_cast<char>(0x80 | (bytes.size() & 0x7f));
    };
    filler(16);
    for (std::uint64_t n = 0; n < spectra; ++n) {
      const std::uint64_t k = reversed ? spectra - 1 - n : n;
      filler(gap);
      const std::uint64_t begin = bytes.size();
      for (std::uint64_t i = 0; i < values; ++i) {
        const auto value = static_cast<float>(k + i);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
      }
      extents[k] = {begin, bytes.size(), bytes.size() - begin};
    }
    filler(trailing);
  }
};

/// The read-ahead over a written file of the layout, reading each spectrum's floats from its
/// block or the file, with a digest that records what it is given; a held digest waits in its
/// first piece until it is let go.
struct ReadAheadRun {
  ReadAheadFile layout;
  tavri::test::TempDir dir;
  std::unique_ptr<platform::ReadOnlyFile> file;
  std::string digested;
  std::atomic<std::uint64_t> digestedCount{0};
  std::mutex holdMutex;
  std::condition_variable holdChanged;
  bool held = false;
  std::unique_ptr<ImzmlReadAhead> readAhead;

  ReadAheadRun(ReadAheadFile fileLayout, unsigned threads, bool holdDigest = false)
      : layout(std::move(fileLayout)), held(holdDigest) {
    const std::string path = dir.file("a.ibd");
    std::ofstream(path, std::ios::binary) << layout.bytes;
    file = std::make_unique<platform::ReadOnlyFile>(path);
    const auto extentOf = [this](SpotId spot) { return layout.extents[spot]; };
    const auto readInto = [this](SpotId spot, bool, const IbdBlock* block, ImportedSpectrum& into) {
      const auto& extent = layout.extents[spot];
      const std::uint64_t count = extent.end - extent.begin;
      into.intensities.resize(count / sizeof(float));
      if (block != nullptr && block->holds(extent.begin, count)) {
        std::memcpy(into.intensities.data(), block->at(extent.begin), count);
      } else {
        file->readAt(extent.begin, count, into.intensities.data());
      }
    };
    const auto digest = [this](const unsigned char* bytes, std::size_t count) {
      std::unique_lock<std::mutex> lock(holdMutex);
      holdChanged.wait(lock, [this] { return !held; });
      lock.unlock();
      digested.append(reinterpret_cast<const char*>(bytes), count);
      digestedCount += count;
    };
    readAhead = std::make_unique<ImzmlReadAhead>(*file, layout.extents.size(), extentOf, readInto, threads, digest);
  }

  void letTheDigestGo() {
    {
      const std::lock_guard<std::mutex> lock(holdMutex);
      held = false;
    }
    holdChanged.notify_all();
  }

  /// Takes the spot, or stands for the caller's own read when the read-ahead leaves it to it.
  void read(SpotId spot) {
    ImportedSpectrum spectrum;
    if (readAhead->take(spot, true, spectrum)) {
      ASSERT_FALSE(spectrum.intensities.empty()) << spot;
      EXPECT_EQ(spectrum.intensities.front(), static_cast<float>(spot)) << spot;
    }
  }
};

struct ReadAheadDigestCase {
  const char* name;
  std::uint64_t spectra;
  std::uint64_t values;
  std::uint64_t gap;
  std::uint64_t trailing;
  bool reversed;
  /// The spots read by each caller thread, one after another.
  std::vector<std::vector<SpotId>> callers;
  /// The digest waits until every caller is done: the blocks are read again for other batches
  /// before it comes to them.
  bool holdDigest = false;
};

void PrintTo(const ReadAheadDigestCase& c, std::ostream* out) { *out << c.name; }

std::vector<SpotId> readAheadSpots(SpotId first, SpotId end, SpotId step = 1) {
  std::vector<SpotId> spots;
  for (SpotId spot = first; spot < end; spot += step) spots.push_back(spot);
  return spots;
}

std::vector<SpotId> readAheadBackwards(SpotId count) {
  std::vector<SpotId> spots;
  for (SpotId spot = count; spot-- > 0;) spots.push_back(spot);
  return spots;
}

class ReadAheadDigest : public testing::TestWithParam<std::tuple<ReadAheadDigestCase, unsigned>> {};

// Whatever the caller reads, in whatever order and on however many threads, the digest is given
// every byte of the file once, in file order: the head, the gaps, the spectra read ahead, read
// by the caller or not read at all, and the trailing bytes.
TEST_P(ReadAheadDigest, TakesEveryByteOfTheFileInOrder) {
  const auto& [c, threads] = GetParam();
  ReadAheadRun run(ReadAheadFile(c.spectra, c.values, c.gap, c.trailing, c.reversed), threads, c.holdDigest);
  std::vector<std::thread> callers;
  for (const auto& spots : c.callers) {
    callers.emplace_back([&run, &spots] {
      for (const SpotId spot : spots) run.read(spot);
    });
  }
  for (auto& caller : callers) caller.join();
  run.letTheDigestGo();
  ASSERT_TRUE(run.readAhead->finishDigest([] { return false; }));
  EXPECT_EQ(run.readAhead->digestedBytes(), run.layout.bytes.size());
  EXPECT_TRUE(run.digested == run.layout.bytes) << run.digested.size() << " of " << run.layout.bytes.size() << " bytes";
}

// 6000 spectra of 100 values: batches of 256 spectra, more of them than the blocks the
// read-ahead keeps for the digest. Gaps of 12 bytes lie inside a batch's block and between two
// blocks; gaps of 70,000 bytes leave the spectra too sparse for a block.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadAheadDigest,
    testing::Combine(
        testing::Values(
            ReadAheadDigestCase{"contiguousInOrder", 6000, 100, 0, 0, false, {readAheadSpots(0, 6000)}},
            ReadAheadDigestCase{"gapsAndTrailingBytesInOrder", 6000, 100, 12, 333, false, {readAheadSpots(0, 6000)}},
            ReadAheadDigestCase{"sparseSpectraWithoutBlocks", 60, 100, 70000, 5, false, {readAheadSpots(0, 60)}},
            ReadAheadDigestCase{"backwards", 6000, 100, 12, 5, false, {readAheadBackwards(6000)}},
            ReadAheadDigestCase{"halfOfTheSpectraRead", 6000, 100, 12, 5, false, {readAheadSpots(0, 3000)}},
            ReadAheadDigestCase{"noneRead", 6000, 100, 12, 5, false, {}},
            ReadAheadDigestCase{"farAheadAndBack", 6000, 100, 12, 5, false,
                                {[] {
                                  auto spots = readAheadSpots(0, 100);
                                  for (const SpotId spot : readAheadSpots(4000, 4600)) spots.push_back(spot);
                                  for (const SpotId spot : readAheadSpots(50, 6000)) spots.push_back(spot);
                                  return spots;
                                }()}},
            ReadAheadDigestCase{"fourCallers", 6000, 100, 12, 5, false,
                                {readAheadSpots(0, 6000, 4), readAheadSpots(1, 6000, 4), readAheadSpots(2, 6000, 4),
                                 readAheadSpots(3, 6000, 4)}},
            ReadAheadDigestCase{"laidOutInReverse", 6000, 100, 12, 5, true, {readAheadSpots(0, 6000)}},
            ReadAheadDigestCase{"digestBehindEveryRead", 6000, 100, 12, 5, false, {readAheadSpots(0, 6000)}, true},
            ReadAheadDigestCase{"digestBehindFourCallers", 6000, 100, 0, 0, false,
                                {readAheadSpots(0, 6000, 4), readAheadSpots(1, 6000, 4), readAheadSpots(2, 6000, 4),
                                 readAheadSpots(3, 6000, 4)},
                                true}),
        testing::Values(1U, 4U)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "threads";
    });

// The digest goes no further than the reads of spectra it waits for: when they stop (a
// cancelled import), it stops with them, and the read-ahead ends without digesting the rest.
TEST(ReadAheadDigest, StopsWithTheReadsAndEndsWithoutTheRest) {
  for (const unsigned threads : {1U, 4U}) {
    // 10,000 spectra of 4 values in file order.
    ReadAheadRun run(ReadAheadFile(10000, 4, 0, 0, false), threads);
    for (SpotId spot = 0; spot < 10; ++spot) run.read(spot);
    // Spot 0 read by the caller, the batches from spot 1 on: at most 2 × threads + 2 batches of
    // at most 256 spectra ahead of the caller, which has not finished the first one.
    const SpotId furthest = 1 + (2 * threads + 2) * 256;
    const std::uint64_t bound = run.layout.extents[furthest].begin;
    EXPECT_LE(run.readAhead->digestedBytes(), bound) << threads;
    run.readAhead.reset();
    EXPECT_LE(run.digestedCount.load(), bound) << threads;
    EXPECT_LT(bound, run.layout.bytes.size());
  }
}

// A caller that gives up while the digest still has the whole file to read is not held.
TEST(ReadAheadDigest, FinishingGivesUpWhenCancelled) {
  ReadAheadRun run(ReadAheadFile(10000, 4, 0, 0, false), 2);
  EXPECT_FALSE(run.readAhead->finishDigest([] { return true; }));
}

}  // namespace
}  // namespace tavri::ms::importer::imzml
