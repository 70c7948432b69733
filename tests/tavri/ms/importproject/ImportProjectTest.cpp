/*
 * Pins down the in-memory model of an import project: its defaults, the sources kept by key, the
 * parameter map with its separate value kinds, the texts of the enumerations and the description
 * derived from an open source. Most tests work on values they build themselves; the last one
 * writes an imzML fixture to a temporary folder and opens it. The enumeration checks go through
 * two small stream helpers, one for each direction.
 */
#include "tavri/ms/importproject/ImportProject.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importproject/sourceTypeOf.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace tavri::ms::importproject {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

TEST(ImportProject, StartsWithTheDefaultsOfAnEmptyImport) {
  const ImportProject project("p", "/base");
  EXPECT_EQ(project.getType(), ProjectType::TOF_PROJECT);
  // UNKNOWN is a type that a run refuses, so a project needs a storage type set before it can be
  // imported.
  EXPECT_EQ(project.getStorage().getType(), StorageBuilderType::UNKNOWN);
  EXPECT_EQ(project.getStorage().getCompression(), CompressionMode::AUTO);
  EXPECT_EQ(project.getStorage().getRebinningType(), RebinningType::Auto);
  EXPECT_EQ(project.getBaselineRemoval().getType(), BaselineRemovalType::None);
  EXPECT_EQ(project.getMassAxis().getMinMz(), 0.0);
  EXPECT_EQ(project.getMassAxis().getMaxMz(), 0.0);
  EXPECT_EQ(project.getMassAxis().getDataPoints(), 0u);
  EXPECT_EQ(project.getMassAxis().getType(), algorithms::CONSTANT);
  EXPECT_TRUE(project.getSources().empty());
  EXPECT_TRUE(project.getGlobalMetaInformation().getValues().empty());
  EXPECT_TRUE(project.getDefaultMetaInformation().getValues().empty());
  // Without a base path the project takes the current directory of the process.
  EXPECT_EQ(ImportProject("q").getBasePath(), std::filesystem::current_path());
}

// The order is that of the key's bytes and not of adding: "B" (0x42) comes before "a" (0x61) and
// "b" (0x62).
TEST(ImportProject, SourcesAreKeptByKeyInByteOrderAndMisusedKeysAreRefused) {
  ImportProject project("p", "/base");
  project.addSource("b", SourceDescription("second", SourceType::IMZML));
  project.addSource("B", SourceDescription("first", SourceType::DAT));
  project.addSource("a", SourceDescription("third", SourceType::RAW));
  EXPECT_THAT([&] { project.addSource("b", SourceDescription("other", SourceType::RAW)); },
              ThrowsMessage<std::runtime_error>(StrEq("Source 'b' already added.")));
  // Also shows that the refused add changed nothing, as key "b" still holds "second" and not
  // "other".
  std::vector<std::string> names;
  for (const auto& entry : project.getSources()) names.push_back(entry.first + "=" + entry.second.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"B=first", "a=third", "b=second"}));

  project.removeSource("a");
  // Removing a key twice is an error, and looking up an unknown one throws instead of creating an
  // entry. hasSource is the way to ask without an exception.
  EXPECT_THAT([&] { project.removeSource("a"); },
              ThrowsMessage<std::runtime_error>(StrEq("Source 'a' has not been added before.")));
  EXPECT_THAT([&] { project.getSource("x"); },
              ThrowsMessage<std::runtime_error>(StrEq("Unknown source key name: x")));
  EXPECT_TRUE(project.hasSource("B"));
  project.clearSources();
  EXPECT_FALSE(project.hasSource("B"));
}

// Copying a project copies the handles to its parameter maps and not the maps. A change through
// one project shows in the other, so code that needs independent settings has to give the copy new
// maps.
TEST(ImportProject, CopiesShareTheParameterMapsOfSourcesAndBaselineRemoval) {
  ImportProject project("p", "/base");
  project.addSource("k", SourceDescription("s", SourceType::IMZML));
  // Copied before the values are set, so finding them in the copy proves that the maps are shared.
  const ImportProject copy = project;
  project.getSource("k").getParameters()->set("pixelSizeX", 12.5);
  project.getBaselineRemoval().getParameters()->set("sigma", 3.0);
  EXPECT_EQ(copy.getSource("k").getParameters()->getDouble("pixelSizeX"), 12.5);
  EXPECT_EQ(copy.getBaselineRemoval().getParameters()->getDouble("sigma"), 3.0);
}

TEST(ParameterMap, KeepsKindsApartAndWritesTheirTexts) {
  ParameterMap parameters;
  parameters.set("d", 0.1);
  parameters.set("hundred", 100.0);
  parameters.set("i", std::int32_t{-7});
  parameters.set("b", true);
  // A string literal converts to bool more readily than to std::string in C++, so this entry also
  // checks that text is stored as String and not as Bool.
  parameters.set("s", "text");
  EXPECT_THAT([&] { parameters.set("none", ParameterValue()); },
              ThrowsMessage<std::runtime_error>(StrEq("Please provide a valid value for 'none'.")));
  // The refused empty value leaves no key behind.
  EXPECT_FALSE(parameters.has("none"));
  // A getter of another kind and a missing key both give nullopt. has or typeText tells the two
  // apart.
  EXPECT_EQ(parameters.getInt("d"), std::nullopt);
  EXPECT_EQ(parameters.getDouble("i"), std::nullopt);
  EXPECT_EQ(parameters.getBool("missing"), std::nullopt);
  EXPECT_EQ(parameters.getInt("i"), -7);
  // %.17g: 0.1 is not exactly representable.
  EXPECT_EQ(parameters.valueText("d"), "0.10000000000000001");
  // %g drops trailing zeros, so a Double of 100.0 reads like an Integer. The kind has to be kept
  // beside the text to restore the value.
  EXPECT_EQ(parameters.valueText("hundred"), "100");
  EXPECT_EQ(parameters.valueText("i"), "-7");
  EXPECT_EQ(parameters.valueText("b"), "1");
  EXPECT_EQ(parameters.valueText("s"), "text");
  EXPECT_EQ(parameters.valueText("missing"), std::nullopt);
  EXPECT_EQ(parameters.typeText("d"), "Double");
  EXPECT_EQ(parameters.typeText("i"), "Integer");
  EXPECT_EQ(parameters.typeText("b"), "Bool");
  EXPECT_EQ(parameters.typeText("s"), "String");
}

template <typename T>
std::string importProjectWritten(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Takes the value the variable holds before reading and returns it afterwards, so a test can tell
// a word that leaves the variable alone from one that resets it.
template <typename T>
T importProjectRead(const std::string& text, T start) {
  std::istringstream in(text);
  in >> start;
  return start;
}

TEST(ImportProjectEnumerations, WriteTheirTextsAndReadWordsAsTabled) {
  EXPECT_EQ(importProjectWritten(SourceType::SQLITE), "SQLITE");
  // The fallbacks for values outside the enumeration differ by type: number and line break for
  // SourceType and CompressionMode, a bare "Unknown" for ProjectType, nothing at all for
  // RebinningType.
  EXPECT_EQ(importProjectWritten(static_cast<SourceType>(9)), "Unknown: 9\n");
  EXPECT_EQ(importProjectWritten(static_cast<ProjectType>(5)), "Unknown");
  EXPECT_EQ(importProjectWritten(static_cast<CompressionMode>(3)), "Unknown: 3\n");
  EXPECT_EQ(importProjectWritten(RebinningType::TicPreserving), "Tic Preserving");
  EXPECT_EQ(importProjectWritten(static_cast<RebinningType>(7)), "");
  EXPECT_EQ(importProjectWritten(BaselineRemovalType::TopHat), "Top Hat");
  EXPECT_EQ(massAxisTypeText(algorithms::SQUARE), "SQUARE");
  EXPECT_EQ(massAxisTypeText(static_cast<algorithms::MassAxisType>(3)), "Unknown: 3\n");

  // The start value differs from the expected one here, so the result shows a reset to UNKNOWN and
  // not a variable left as it was.
  EXPECT_EQ(importProjectRead("PEAKS", SourceType::RAW), SourceType::UNKNOWN);
  EXPECT_EQ(importProjectRead("TAVRI", SourceType::RAW), SourceType::TAVRI);
  // Unknown words keep what the variable held.
  EXPECT_EQ(importProjectRead("FT", ProjectType::FT_PROJECT), ProjectType::FT_PROJECT);
  EXPECT_EQ(importProjectRead("OFF", CompressionMode::AUTO), CompressionMode::OFF);
  // Words are case-sensitive: "off" isn't OFF, and CompressionMode keeps its ON, while
  // StorageBuilderType falls back to UNKNOWN for "hdf5".
  EXPECT_EQ(importProjectRead("off", CompressionMode::ON), CompressionMode::ON);
  EXPECT_EQ(importProjectRead("hdf5", StorageBuilderType::HDF5), StorageBuilderType::UNKNOWN);
  EXPECT_EQ(importProjectRead("Tic Preserving", RebinningType::Auto), RebinningType::TicPreserving);
  EXPECT_EQ(importProjectRead("Linear", RebinningType::Auto), RebinningType::None);
  // The first word of "Top Hat" is enough for TopHat; the second one alone resets to None.
  EXPECT_EQ(importProjectRead("Top", BaselineRemovalType::None), BaselineRemovalType::TopHat);
  EXPECT_EQ(importProjectRead("Hat", BaselineRemovalType::Convolution), BaselineRemovalType::None);
}

TEST(SourceDescription, TakesAnOpenImzmlSourceWithItsPixelSizesAndRepresentation) {
  tavri::test::TempDir dir;
  tavri::test::ImzMlFixture fixture(dir.path().string(), "kidney");
  tavri::test::RecordingCallback callback;
  const importer::imzml::ImzmlFileQuery query(fixture.write(), callback);
  importer::imzml::ImzmlSource source(query.validate().model(), fixture.ibdPath(), callback);
  // Renamed in memory before the description is made. The description has to show the new name
  // while the region's id stays "kidney", so it reads the open source and not the file.
  source.getRegions().front()->setName("renamed");

  const SourceDescription description(source);
  EXPECT_EQ(sourceTypeText(source), "IMZML");
  EXPECT_EQ(description.getName(), "kidney");
  EXPECT_EQ(description.getType(), SourceType::IMZML);
  EXPECT_EQ(description.getFile(), fixture.imzmlPath());
  ASSERT_EQ(description.getRegions().size(), 1u);
  EXPECT_EQ(description.getRegions()[0].getId(), "kidney");
  EXPECT_EQ(description.getRegions()[0].getName(), "renamed");
  // Fixture A: pixel size 20 x 20, profile spectra.
  EXPECT_EQ(description.getParameters()->getDouble("pixelSizeX"), 20.0);
  EXPECT_EQ(description.getParameters()->getDouble("pixelSizeY"), 20.0);
  EXPECT_EQ(description.getParameters()->getInt("representationType"), 0);
}

}  // namespace
}  // namespace tavri::ms::importproject
