#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/ms/storage/hdf5/JournaledFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

// The file as h5dump shows it, line by line in sorted order: ids and time stamps are masked,
// so a new object's random id and the position it takes among its siblings play no part.
std::string wholeObjectDump(const std::string& fileName) {
  int status = 0;
  const std::string dump = test::commandOutput("h5dump '" + fileName + "'", status);
  if (status != 0) return "h5dump failed: " + dump;
  static const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  static const std::regex stamp("[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?");
  std::vector<std::string> lines;
  std::istringstream in(std::regex_replace(std::regex_replace(dump, id, "ID"), stamp, "STAMP"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The first line names the file.
  if (!lines.empty()) lines.erase(lines.begin());
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

template <typename Kind>
std::shared_ptr<Kind> wholeObjectNamed(const std::vector<std::shared_ptr<Kind>>& objects, const std::string& name) {
  for (const auto& object : objects) {
    if (object->getName().toString() == name) return object;
  }
  throw std::runtime_error("no object " + name);
}

StorageMatrix wholeObjectMatrix(std::size_t rows, std::size_t columns) {
  StorageMatrix matrix(rows, columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) matrix(row, column) = 0.5 + row * 10.0 + column;
  }
  return matrix;
}

const MzRange::Range kWholeObjectIntervals{MzRange::Interval(100.0, 101.0), MzRange::Interval(200.0, 202.5)};

struct WholeObjectCase {
  const char* name;
  /// What the write needs beside the base project, written before the faults begin.
  std::function<void(IStorage&)> prepare;
  std::function<void(IStorage&)> write;
};

void wholeObjectNothing(IStorage&) {}

std::shared_ptr<SamplePositions> wholeObjectAxis(IStorage& storage) {
  return storage.getGlobalMassAxis(*storage.getSpectraGroups());
}

const WholeObjectCase kWholeObjectCases[] = {
    {"labels", wholeObjectNothing,
     [](IStorage& s) { s.addLabels(ObjectName("Segments"), {1, 2, 1, 3, 2, 1}, {0, 1, 2, 3, 4, 5}); }},
    {"mergedLabels", wholeObjectNothing,
     [](IStorage& s) {
       s.addMergedLabels(ObjectName("Cut"), {1, 2, 2}, {0, 2, 4}, {math::clustering::MergeStep(1, 2, 0.5f)});
     }},
    {"interactiveLabels", wholeObjectNothing,
     [](IStorage& s) {
       s.addInteractiveLabels(ObjectName("Tree"), {math::clustering::MergeStep(0, 1, 1.5f)}, {0, 1, 2, 3, 4, 5});
     }},
    {"region", wholeObjectNothing,
     [](IStorage& s) { s.addRegion(*s.getRootRegion(), ObjectName("Drawn"), {0, 1, 3}); }},
    {"attributeRegion", wholeObjectNothing,
     [](IStorage& s) { s.addAttributeRegion(ObjectName("Organ"), 4); }},
    {"attributeValueRegion", [](IStorage& s) { s.addAttributeRegion(ObjectName("Organ"), 4); },
     [](IStorage& s) {
       s.addAttributeValueRegion(*wholeObjectNamed(s.getAttributeRegions(), "Organ"), ObjectName("Liver"));
     }},
    {"mzRange", wholeObjectNothing, [](IStorage& s) { s.addMzRange(kWholeObjectIntervals, ObjectName("Peaks")); }},
    {"peakList", wholeObjectNothing,
     [](IStorage& s) { s.addPeakList(*wholeObjectAxis(s), {0, 2, 4}, ObjectName("Picked")); }},
    {"thresholdMzRange", wholeObjectNothing,
     [](IStorage& s) {
       s.addThresholdMzRange(*wholeObjectAxis(s), {0.1, 0.9, 0.4, 0.7, 0.2}, ObjectName("Above"), 0.5);
     }},
    {"hypothesisTestMzRange", wholeObjectNothing,
     [](IStorage& s) {
       s.addHypothesisTestMzRange(*wholeObjectAxis(s), {0.01, 0.2, 0.04, 0.5, 0.03}, ObjectName("Tested"), 0.05);
     }},
    {"correlationMzRange", wholeObjectNothing,
     [](IStorage& s) {
       s.addCorrelationMzRange(*wholeObjectAxis(s), {0.9, -0.2, 0.5, 0.1, 0.8}, {0.01, 0.3, 0.02, 0.6, 0.01},
                               ObjectName("Correlated"), 0.7, 0.05, 1);
     }},
    {"samplePositions", wholeObjectNothing,
     [](IStorage& s) { s.addSamplePositions(ObjectName("Axis"), {100.0, 100.5, 101.0, 101.5}); }},
    {"normalization", wholeObjectNothing,
     [](IStorage& s) { s.addNormalization(ObjectName("TIC"), {1.0, 2.0, 0.5, 1.5, 1.25, 0.75}, 2.5); }},
    {"meanSpectrum", wholeObjectNothing,
     [](IStorage& s) {
       const auto root = s.getRootRegion();
       s.addMeanSpectrum(*root, nullptr, {1, 2, 3, 4, 5}, {0.1, 0.2, 0.3, 0.4, 0.5}, {2, 3, 4, 5, 6},
                         ObjectName("Mean"), s.getSpotList(*root));
     }},
    {"pca", wholeObjectNothing,
     [](IStorage& s) {
       s.addPca(*wholeObjectAxis(s), ObjectName("PCA"), wholeObjectMatrix(2, 5), wholeObjectMatrix(6, 2),
                kWholeObjectIntervals, {3.0, 1.0}, {0.5, 0.25, 0.5, 0.25, 0.5}, {}, {}, {0, 1, 2, 3, 4, 5}, nullptr, 1,
                0);
     }},
    {"ldaModel", wholeObjectNothing,
     [](IStorage& s) {
       s.addLdaModel(ObjectName("LDA"), {0.5, -0.5, 1.5}, wholeObjectMatrix(2, 3), wholeObjectMatrix(6, 1), {0.1, 0.2},
                     {1.0, 2.0}, kWholeObjectIntervals, 1, nullptr, nullptr);
     }},
    {"svmModel", wholeObjectNothing,
     [](IStorage& s) {
       s.addSvmModel(ObjectName("SVM"), {0, 1}, wholeObjectMatrix(2, 2), wholeObjectMatrix(6, 2), {}, {},
                     kWholeObjectIntervals, 0, nullptr);
     }},
    {"binarySvmModel",
     [](IStorage& s) {
       s.addSvmModel(ObjectName("SVM"), {0, 1}, wholeObjectMatrix(2, 2), wholeObjectMatrix(6, 2), {}, {},
                     kWholeObjectIntervals, 0, nullptr);
     },
     [](IStorage& s) {
       s.addBinarySvmModel(*wholeObjectNamed(s.getSvmModels(), "SVM"), ObjectName("0 vs 1"), {0.5, 1.5},
                           wholeObjectMatrix(2, 2), 0.25, 0.125, 1);
     }},
    {"opticalImage", wholeObjectNothing,
     [](IStorage& s) {
       TransformMatrix transform;
       transform(0, 3) = 12.5;
       s.addOpticalImage(ObjectName("Stained"), ImageRecord{{'P', 'N', 'G', 1, 2, 3}, ".png"}, transform,
                         TransformMatrix(), {0, 1, 2});
     }},
    {"bookmark", wholeObjectNothing,
     [](IStorage& s) {
       MetaInformation info;
       info.setValue("View/Zoom", "2");
       s.addBookmark(ObjectName("Session"), info, ImageRecord{{'J', 'P', 'G', 4, 5}, ".jpg"});
     }},
};

class WholeObjectWrite : public testing::TestWithParam<WholeObjectCase> {
protected:
  std::string copyOfBase(const std::string& name) {
    const std::string copy = dir_.file(name);
    std::filesystem::copy_file(base_, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
  // Opened and closed once: a journal left by a failed run is rolled back as the next opening would.
  static std::string dumpAfterOpening(const std::string& fileName) {
    { const auto reopened = test::openProject(fileName); }
    return wholeObjectDump(fileName);
  }

  void SetUp() override {
    base_ = test::TestProject(dir_.file("base.tvl")).spots(3, 2).bins(5).write();
    {
      const auto project = test::openProject(base_);
      GetParam().prepare(*project.storage);
    }
    before_ = dumpAfterOpening(base_);
  }

  test::TempDir dir_;
  std::string base_;
  std::string before_;
};

// Whichever write of the object (or of the flush after it) fails as on a full disk, the project
// opened again holds the object whole, as a write without faults leaves it, or not at all.
TEST_P(WholeObjectWrite, LeavesTheObjectWholeOrNotAtAllWhereverAWriteFails) {
  const std::string reference = copyOfBase("reference.tvl");
  {
    const auto project = test::openProject(reference);
    GetParam().write(*project.storage);
  }
  const std::string whole = dumpAfterOpening(reference);
  ASSERT_NE(whole, before_) << "the write changes the project";

  int failures = 0;
  for (std::uint64_t write = 1; write < 1000; ++write) {
    const std::string run = copyOfBase("run.tvl");
    bool reached = false;
    {
      const auto project = test::openProject(run);
      JournaledFile::failBeforeWrite(write);
      try {
        GetParam().write(*project.storage);
        project.storage->flush();
      } catch (const std::exception&) {
        ++failures;
      }
      reached = JournaledFile::getWriteCount() >= write;
      JournaledFile::failBeforeWrite(0);
    }
    const std::string after = dumpAfterOpening(run);
    EXPECT_TRUE(after == before_ || after == whole) << "failing write " << write << " left\n" << after;
    if (!reached) break;
  }
  EXPECT_GT(failures, 0) << "no write failed";
}

INSTANTIATE_TEST_SUITE_P(Writers, WholeObjectWrite, testing::ValuesIn(kWholeObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
