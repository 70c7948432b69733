/*
 * Pins down how paths and ids inside an HDF5 file behave, together with the exceptions and the
 * fixed names of the storage. Paths are read from text or built by appending ids, and both ways
 * must give equal paths with equal hashes. Ids refuse slashes, can be hashed to a text of fixed
 * length and can be generated as UUIDs. The exception cases check both texts and base types, and
 * the last test compares the name constants with each other to find texts used twice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/FileNotFoundException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Id.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/ms/storage/hdf5/NotHdf5Exception.h"
#include "tavri/ms/storage/hdf5/NotTavriFormatException.h"
#include "tavri/ms/storage/hdf5/WrongSchemaVersionException.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::HasSubstr;

// One text to parse and the normal form expected back; name becomes the last part of the test's
// name.
struct PathTextCase {
  const char* name;
  const char* text;
  const char* expected;
};

// The quotes make an empty text and blanks at the ends visible in a failure message.
std::ostream& operator<<(std::ostream& out, const PathTextCase& pathCase) { return out << '"' << pathCase.text << '"'; }

class Hdf5PathFromText : public testing::TestWithParam<PathTextCase> {};

TEST_P(Hdf5PathFromText, KeepsTheNonEmptyPieces) {
  EXPECT_EQ(Hdf5Path(GetParam().text).toString(), GetParam().expected);
}

// Reading "a//b/" gives a, an empty piece, b and another empty piece; dropping the empty ones
// leaves /a/b. Blanks are no separators and are not trimmed, so " x " stays an id of three
// characters.
INSTANTIATE_TEST_SUITE_P(Hdf5Path, Hdf5PathFromText,
                         testing::Values(PathTextCase{"empty", "", "/"}, PathTextCase{"slash", "/", "/"},
                                         PathTextCase{"relative", "a/b", "/a/b"},
                                         PathTextCase{"doubledAndTrailing", "a//b/", "/a/b"},
                                         PathTextCase{"surrounded", "//a//", "/a"},
                                         PathTextCase{"blanksAreNames", "/ x /y", "/ x /y"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hdf5Path, EqualityParentLastIdAndAppend) {
  EXPECT_EQ(Hdf5Path("//a//"), Hdf5Path("a"));
  EXPECT_EQ(Hdf5Path(), Hdf5Path("/"));
  EXPECT_NE(Hdf5Path("a/b"), Hdf5Path("a"));
  // Walking upwards therefore never fails, but a loop over parents has to stop at isRoot, as the
  // parent never becomes anything else.
  EXPECT_EQ(Hdf5Path().getParent(), Hdf5Path()) << "the root's parent is the root";
  EXPECT_EQ(Hdf5Path("/a").getParent(), Hdf5Path());
  EXPECT_EQ(Hdf5Path("/a/b/c").getParent(), Hdf5Path("a/b"));
  EXPECT_EQ(Hdf5Path("/a/b").getLastId(), Hdf5Id("b"));
  // The root has no last id and answers with the empty one instead of throwing.
  EXPECT_TRUE(Hdf5Path().getLastId().empty());
  EXPECT_TRUE(Hdf5Path().isRoot());
  // append gives back a path, so calls can be chained, and it takes plain texts as well as the
  // named constants.
  EXPECT_EQ(Hdf5Path("a").append("b").append(kSpotList).toString(), "/a/b/SpotList");
  // An empty id is valid by itself, as the root's, but not as a step of a path: the result would
  // look like its own parent.
  EXPECT_THAT([] { Hdf5Path("a").append(Hdf5Id("")); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Hdf5Path: Requested to add empty id to path")));
}

TEST(Hdf5Path, PrefixComparesWholeIds) {
  EXPECT_TRUE(Hdf5Path("a/b").isPrefixOf(Hdf5Path("a/b"))) << "a path is a prefix of itself";
  EXPECT_TRUE(Hdf5Path().isPrefixOf(Hdf5Path("x/y")));
  EXPECT_TRUE(Hdf5Path("a").isPrefixOf(Hdf5Path("a/b/c")));
  EXPECT_FALSE(Hdf5Path("a/b/c").isPrefixOf(Hdf5Path("a/b"))) << "longer than the other";
  // Comparing the texts would say yes here, since "/a/b" begins "/a/bc"; the ids have to be
  // compared one by one.
  EXPECT_FALSE(Hdf5Path("a/b").isPrefixOf(Hdf5Path("a/bc"))) << "b is no prefix of the id bc";
  EXPECT_FALSE(Hdf5Path("x").isPrefixOf(Hdf5Path()));
}

TEST(Hdf5Path, PathsAppendedAndPathsReadFromTextAreTheSame) {
  const Hdf5Path appended = Hdf5Path("a").append("b");
  // Built from the same beginning as the path above, so the two differ in their last id alone.
  const Hdf5Path sibling = Hdf5Path("a").append("c");
  EXPECT_EQ(appended, Hdf5Path("/a/b"));
  // Equal paths must hash alike however they were made, or a hash map would miss an entry stored
  // under the other form.
  EXPECT_EQ(Hdf5Path::Hash()(appended), Hdf5Path::Hash()(Hdf5Path("/a/b")));
  EXPECT_NE(appended, sibling);
  EXPECT_NE(Hdf5Path("a/b"), Hdf5Path("b/a")) << "the same ids in another order";
  EXPECT_EQ(sibling.getParent(), appended.getParent());
  EXPECT_EQ(appended.getDepth(), 2u);
  EXPECT_EQ(Hdf5Path().getDepth(), 0u);
  // Ordered id by id from the root, a prefix first.
  const std::set<Hdf5Path> ordered = {Hdf5Path("b"), Hdf5Path("a/c"), Hdf5Path("a"), Hdf5Path(), Hdf5Path("a/b")};
  // Collects the texts in the set's own order, so the comparison checks operator< and not the
  // order of insertion.
  std::vector<std::string> texts;
  for (const auto& path : ordered) texts.push_back(path.toString());
  EXPECT_EQ(texts, (std::vector<std::string>{"/", "/a", "/a/b", "/a/c", "/b"}));
}

TEST(Hdf5Path, ADeepPathKeepsEveryLevelAfterItsBeginningIsGone) {
  // A million levels, held only by the deepest path: freeing it must not recurse once per level.
  Hdf5Path deep = Hdf5Path("top");
  // Will hold a path from near the beginning, to show that it outlives the deep one.
  Hdf5Path middle;
  for (int level = 0; level < 1000000; ++level) {
    deep = deep.append("l");
    // At level 10 the loop has appended eleven ids to top, so middle has depth 12.
    if (level == 10) middle = deep;
  }
  // One level for top and a million appended.
  EXPECT_EQ(deep.getDepth(), 1000001u);
  EXPECT_TRUE(middle.isPrefixOf(deep));
  EXPECT_FALSE(deep.isPrefixOf(middle));
  std::string middleText = "/top";
  for (int level = 0; level <= 10; ++level) middleText += "/l";
  EXPECT_EQ(middle.toString(), middleText);
  // Drops the deepest path, and with it the levels that nothing else holds; the twelve of middle
  // must stay.
  deep = Hdf5Path();
  EXPECT_EQ(middle.getDepth(), 12u);
}

TEST(Hdf5Id, RefusesASlashAndAcceptsTheEmptyRoot) {
  EXPECT_THAT([] { Hdf5Id("a/b"); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Hdf5Id: Constructed id contained  \"/\": a/b")));
  EXPECT_THAT([&] { Hdf5Id(std::string("/")); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Hdf5Id: Constructed id contained  \"/\": /")));
  // The empty id passes the constructor, unlike a slash, because the root is written that way.
  EXPECT_TRUE(Hdf5Id("").empty());
  EXPECT_EQ(Hdf5Id("x").toString(), "x");
  EXPECT_LT(Hdf5Id("a"), Hdf5Id("b"));
}

// An id and the text its hash must have; without a name of its own, a case is told apart in
// messages by the id.
struct HashCase {
  const char* id;
  const char* hashed;
};

std::ostream& operator<<(std::ostream& out, const HashCase& hashCase) { return out << hashCase.id; }

// Expected texts computed with Python: base64.b64encode(hashlib.md5(id).digest()) with "/" -> "_".
class Hdf5IdHashed : public testing::TestWithParam<HashCase> {};

TEST_P(Hdf5IdHashed, IsBase64OfTheMd5DigestWithoutSlashes) {
  const Hdf5Id hashed = Hdf5Id(GetParam().id).hashed();
  EXPECT_EQ(hashed.toString(), GetParam().hashed);
  // An MD5 digest has 16 bytes, and base64 turns each started group of three into four characters:
  // six groups give 24, with "==" at the end.
  EXPECT_EQ(hashed.toString().size(), 24u);
}

// The hashes of 0 and 15 contain an underscore where base64 has a slash, which an id could not
// hold; the plus sign in the first stays as it is.
INSTANTIATE_TEST_SUITE_P(Hdf5Id, Hdf5IdHashed,
                         testing::Values(HashCase{"0", "z80ghJXVZe9m59_5+Ydk2g=="},
                                         HashCase{"Regions", "WUjzNH68AuvGkCJ8BZZh4Q=="},
                                         HashCase{"15", "m_Mcf_Bik2qW08i9H48v8w=="}));

TEST(Hdf5Id, HashingTheRootFailsTheAssertionAndGenerateGivesUuids) {
  try {
    // A failed assertion throws here instead of ending the process, so the test can look at its
    // text.
    Hdf5Id().hashed();
    FAIL() << "the root was hashed";
  } catch (const Hdf5Exception&) {
    // This handler has to come before the one for std::runtime_error, which would also take an
    // Hdf5Exception if that derives from it and so hide the wrong type.
    FAIL() << "an assertion is no Hdf5Exception";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), HasSubstr(": Root element shoud not be hashed. (!id_.empty())-- Tavri lib backtrace:"));
  }
  // The fixed 4 and the choice of 8, 9, a or b mark a random UUID of version 4; regex_match wants
  // the whole text to fit.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const Hdf5Id first = Hdf5Id::generate();
  EXPECT_TRUE(std::regex_match(first.toString(), uuid)) << first.toString();
  EXPECT_NE(first, Hdf5Id::generate());
}

struct ExceptionCase {
  const char* name;
  // Throws the exception under test when called, so that its constructor runs inside the test
  // body.
  std::function<void()> raise;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const ExceptionCase& exceptionCase) { return out << exceptionCase.name; }

class Hdf5Exceptions : public testing::TestWithParam<ExceptionCase> {};

TEST_P(Hdf5Exceptions, CarryTheirTextAndAreCaughtAsHdf5AndTavriExceptions) {
  try {
    // If nothing is thrown here, this block passes in silence; the expectation below then fails,
    // so a case that does not throw is still noticed.
    GetParam().raise();
  } catch (const Hdf5Exception& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
  // Raises a second time to show that a handler for the common base type gets the same text.
  EXPECT_THAT([&] { GetParam().raise(); }, testing::ThrowsMessage<TavriException>(testing::StrEq(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(
    Hdf5Exception, Hdf5Exceptions,
    testing::Values(ExceptionCase{"base", [] { throw Hdf5Exception("any"); }, "any"},
                    ExceptionCase{"notHdf5", [] { throw NotHdf5Exception(); }, "Not a HDF5 file"},
                    ExceptionCase{"notFound", [] { throw FileNotFoundException(); }, "File not found"},
                    ExceptionCase{"locked", [] { throw FileLockedException("/data/a b.tvl"); },
                                  "File is locked: /data/a b.tvl"},
                    ExceptionCase{"notTavri", [] { throw NotTavriFormatException(); }, "Not a Tavri file"},
                    ExceptionCase{"schema", [] { throw WrongSchemaVersionException(31, 32); },
                                  "Wrong schema version, file has version 31 expected is version 32"}),
    [](const auto& info) { return std::string(info.param.name); });

// Constants are compared through sets, where a text used twice counts once and makes the set
// smaller than its list. A new constant takes part only after it has been added to one of the two
// lists, and a new type name also raises the count of 26.
TEST(Hdf5Names, EveryTextIsDefinedOnceAndCaseMatters) {
  const std::vector<std::string> typeNames = {
      kSpectraGroup, kSamplePositions, kRegistration, kOpticalImage, kRegion, kAttributeRegion, kAttributeValueRegion,
      kMzRange, kThresholdMzRange, kHypothesisTestMzRange, kCorrelationMzRange, kPeakList, kLabels,
      kInteractiveLabels, kPca, kNmf, kPlsa, kLda, kSvm, kLdaModel, kSvmModel, kStructuralSvmModel, kBinarySvmModel,
      kMeanSpectrum, kNormalization, kBookmark};
  EXPECT_EQ(std::set<std::string>(typeNames.begin(), typeNames.end()).size(), 26u);
  const std::vector<std::string> others = {
      kSpectraGroups, kRegistrations, kOpticalImages, kMzRanges, kComponentAnalyses, kClassificationModels,
      kMeanSpectra, kAttributeRegions, kBookmarks, kRegions, kStorageSnapshots, kVersion, kMeasurementRasterIndices,
      kNormalizations, kInitialMeasurement, kGlobalMassAxis, kNSpots, kCompressed, kIntervalWidth, kIntervalWidthMode,
      kIntervalProcessingMode, kAxisType, kTagDictionary, kGlobalAttributes, kStorageMigrations, kType, kName, kDate,
      kTags, kColor, kArea, kRasters, kImageTypeTag, kDimensions, kInitial, kAlphas, kBaseVectors, kBASEVECTORS,
      kBeta, kGamma, kCOEFFICIENTS, kCoefficients, kCoordinates, kGroup, kGroups, kGroupMeans, kImageData,
      kImageTypeDataset, kImages, kSpectra, kIndex, kIndices, kInfo, kIntensities, kJoinConsecutiveBins, kLatent,
      kLoadings, kMeans, kMergeList, kNormalizationId, kParameter, kPixelToWorld, kPolygonOffsets, kPolygonPoints,
      kPValues, kPValueThreshold, kRange, kRegionId, kSamplePositionsId, kScalingOffset, kScalingQuotient, kScores,
      kSkyline, kVariances, kSmoothingStrength, kSpotList, kSpotSizes, kTargetValue, kValues, kThreshold,
      kThresholdMode, kTransform, kWorld2Px, kValueType, kWeights, kDeleted, kAffectedByBug, kAffectedByBugTicket,
      kTagLinkPrefix, kNoNormalization};
  // Joins both lists, so that a type name that equals some other constant is found as well.
  std::vector<std::string> all = typeNames;
  all.insert(all.end(), others.begin(), others.end());
  std::set<std::string> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), all.size()) << "a text defined under two names";
  EXPECT_EQ(std::string(kTagLinkPrefix).size(), 11u);
  // Wrapping one side in std::string compares the characters, even where the constants are plain
  // pointers.
  EXPECT_NE(std::string(kImageTypeTag), kImageTypeDataset);
  // The set compares exactly, so "pca" in small letters must be missing although there is a
  // constant for that type.
  EXPECT_EQ(distinct.count("pca"), 0u);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
