/*
 * Runs small pipeline items one at a time and checks what they push and report. A test connects
 * the item's output ports to local input ports, sets its inputs, calls run with a recording
 * callback and then reads the ports and the recorded messages. The items that need regions or
 * attributes take them from a fixture that builds a project file in a temporary directory. The
 * spectra collector is instead fed from memory, and its matrix goes on into the reverse item, so
 * that the round trip is checked too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/pipeline/JoinRegionLists.h"
#include "tavri/ms/pipeline/JoinStorageObjectLists.h"
#include "tavri/ms/pipeline/MetaInformationTagger.h"
#include "tavri/ms/pipeline/ObservationCollector.h"
#include "tavri/ms/pipeline/Observations2Iterator.h"
#include "tavri/ms/pipeline/PropIdsCollector.h"
#include "tavri/ms/pipeline/RegionListToSpotList.h"
#include "tavri/ms/pipeline/SamplePositionGenerator.h"
#include "tavri/ms/pipeline/SpotProperties.h"
#include "tavri/ms/pipeline/TrainingSetToSpotList.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;
using Indices = std::vector<unsigned long long>;
// Marks a spot without a property, both in the inputs given here and in the results expected. As
// the largest value of the type it cannot be mistaken for the position of a value, which counts up
// from 0.
constexpr unsigned long long kNone = std::numeric_limits<unsigned long long>::max();

// Ten spots over two bins, with regions made on demand and an attribute "Organ" whose values
// are given their regions by the tests.
class TrainingSetItems : public testing::Test {
protected:
  // The initialisers depend on each other in member order: the file needs the directory, and the
  // attribute needs the open storage. All ten spots have the same spectrum {1, 2}, because these
  // tests look at spot indices and not at intensities.
  TrainingSetItems()
      : storage_(tavri::test::buildProject(dir_.file("training.tvl"), {100, 101},
                                           std::vector<std::vector<float>>(10, {1, 2}))),
        attribute_(storage_->addAttributeRegion(ObjectName("Organ"), 0)) {}

  // The counter gives each region its own name, R1, R2 and so on, even when two regions of one
  // test hold the same spots.
  std::shared_ptr<Region> region(const std::vector<std::uint64_t>& spots) {
    return storage_->addRegion(*storage_->getRootRegion(), ObjectName("R" + std::to_string(++regions_)), spots,
                               PolygonSet());
  }
  // Each inner list becomes a region of its own under the one value: value("Kidney", {{2}, {5}})
  // adds two regions with one spot each, while {{2, 5}} adds a single region with two.
  std::shared_ptr<AttributeValueRegion> value(const std::string& text, const std::vector<std::vector<std::uint64_t>>& regions) {
    const auto created = attribute_->getOrCreateValue(createAttributeValue(AttributeRegionValueType::STRING, text));
    for (const auto& spots : regions) created->addRegion(region(spots));
    return created;
  }
  // Runs SpotProperties on the attribute; the vector it pushed, or none.
  const Indices* properties(const std::string& id) {
    // The output has to be connected before the run, since that is when the item pushes. The
    // pointer returned below refers to what propertiesOut_ holds, so it must not outlive the
    // fixture.
    connectPorts(spotProperties_.propertiesOutput_, propertiesOut_);
    setInputValue(storage_, spotProperties_.storageInput_);
    setInputValue(id, spotProperties_.propertyInput_);
    spotProperties_.run(log_);
    return propertiesOut_.get();
  }

  // Declared first, so that it is created before the storage and destroyed after it: the project
  // file's directory stays in place until the fixture has let go of its own reference to the
  // storage.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<AttributeRegion> attribute_;
  int regions_ = 0;
  SpotProperties spotProperties_;
  InputPort<Indices> propertiesOut_;
  RecordingCallback log_;
};

TEST_F(TrainingSetItems, SpotPropertiesIndexEverySpotByItsValue) {
  const auto first = value("Kidney", {{2}, {5}});
  value("Liver", {{7}});
  // A spot's property is the position of its value in the attribute's own value order.
  const auto kidney = static_cast<Indices::value_type>(attribute_->getValues().front()->getId() == first->getId() ? 0 : 1);
  // There are exactly two values, so the other one has the other position: with Kidney at 0 Liver
  // is at 1, and the reverse. The test thus holds for either order of getValues.
  const auto liver = static_cast<Indices::value_type>(1 - kidney);
  const Indices* result = properties(attribute_->getId());
  ASSERT_NE(result, nullptr);
  // The vector ends at the highest spot that has a value. Spots 2 and 5 are Kidney and spot 7 is
  // Liver, which makes eight entries although the project has ten spots.
  EXPECT_EQ(*result, (Indices{kNone, kNone, kidney, kNone, kNone, kidney, kNone, liver}));
  EXPECT_EQ(log_.statuses_, std::vector<std::string>{"Collecting spot properties"});
  EXPECT_EQ(log_.finished_, 1);
}

// Two refusals in turn: first a single value, which leaves nothing to tell apart, then a second
// value that shares spot 5 with the first. Neither run may push a result or report that it
// finished.
TEST_F(TrainingSetItems, SpotPropertiesRefuseOverlappingValuesAndFewerThanTwo) {
  value("Kidney", {{2, 5}});
  EXPECT_EQ(properties(attribute_->getId()), nullptr);
  EXPECT_THAT(log_.errors_, testing::ElementsAre(
                                "All regions have the same property value or no regions found for selected property"));
  EXPECT_EQ(log_.finished_, 0);

  value("Liver", {{5, 7}});
  // The second run gets its own item, port and callback, so that the error and the empty port seen
  // below cannot stem from the first run.
  SpotProperties again;
  InputPort<Indices> out;
  connectPorts(again.propertiesOutput_, out);
  setInputValue(storage_, again.storageInput_);
  setInputValue(attribute_->getId(), again.propertyInput_);
  RecordingCallback log;
  again.run(log);
  EXPECT_FALSE(out.hasValue());
  EXPECT_THAT(log.errors_, testing::ElementsAre("Stratified cross validation needs disjoint properties"));
  EXPECT_EQ(log.finished_, 0);
}

TEST_F(TrainingSetItems, SpotPropertiesOfAnUnknownAttributeFindNoRegions) {
  // Two disjoint values are in place, so the attribute itself would be accepted and the error can
  // only come from the id.
  value("Kidney", {{2}});
  value("Liver", {{7}});
  EXPECT_EQ(properties("no such id"), nullptr);
  EXPECT_THAT(log_.errors_, testing::ElementsAre(
                                "All regions have the same property value or no regions found for selected property"));
}

TEST_F(TrainingSetItems, TrainingSetGivesTheLastGroupOfASpot) {
  TrainingSetToSpotList item;
  InputPort<SpotList> spots;
  InputPort<Indices> classes;
  connectPorts(item.spotsOutput_, spots);
  connectPorts(item.classesOutput_, classes);
  // The class of a spot is the index of its group, and a group may have several regions. Spot 4 is
  // in groups 0 and 2 and ends with 2. In ascending order the spots 0, 1, 4, 6, 9 therefore get
  // the classes 2, 0, 2, 1, 2.
  setInputValue(std::vector<Regions>{{region({1, 4})}, {region({6})}, {region({4, 9}), region({0})}},
                item.trainingSetInput_);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(*spots.get(), SpotList({0, 1, 4, 6, 9}));
  EXPECT_EQ(*classes.get(), (Indices{2, 0, 2, 1, 2}));
  EXPECT_EQ(log.statuses_, std::vector<std::string>{"Collecting spots"});
  EXPECT_EQ(log.finished_, 1);
}

TEST_F(TrainingSetItems, PropIdsCollectorLooksUpEveryListedSpot) {
  PropIdsCollector item;
  InputPort<Indices> out;
  connectPorts(item.propertiesOutput_, out);
  setInputValue(SpotList({0, 2, 7}), item.spotsInput_);
  // The properties cover spots 0 to 2 only. Spot 0 gets 3, spot 2 gets 1, and spot 7 lies past the
  // end, where the item must answer kNone instead of reading on. The kNone of spot 1 does not show
  // up, as that spot is not listed.
  setInputValue(Indices{3, kNone, 1}, item.propertiesInput_);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(*out.get(), (Indices{3, 1, kNone}));
  EXPECT_EQ(log.statuses_, std::vector<std::string>{"Collecting propIds"});
}

// One input, given as the spots of each region, with the united spots and the disjoint flag
// expected for it.
struct SpotListCase {
  std::vector<std::vector<std::uint64_t>> regions;
  SpotList spots;
  bool disjoint;
};

class RegionListToSpotListCases : public TrainingSetItems, public testing::WithParamInterface<SpotListCase> {};

TEST_P(RegionListToSpotListCases, UnitesTheSpotsAndTellsWhetherRegionsShareOne) {
  RegionListToSpotList item;
  InputPort<SpotList> spots;
  InputPort<bool> disjoint;
  connectPorts(item.spotsOutput_, spots);
  connectPorts(item.disjointOutput_, disjoint);
  Regions regions;
  for (const auto& members : GetParam().regions) regions.push_back(region(members));
  setInputValue(regions, item.regionsInput_);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(*spots.get(), GetParam().spots);
  EXPECT_EQ(*disjoint.get(), GetParam().disjoint);
  EXPECT_EQ(log.finished_, 1);
}

// Covers identical regions, no regions at all (no spots, and disjoint), and a region listed as {9,
// 4} whose spots are still expected in the united list. In the last case the first and third
// regions share spot 3, so comparing only neighbours in the list would miss the overlap.
INSTANTIATE_TEST_SUITE_P(Regions, RegionListToSpotListCases,
                         testing::Values(SpotListCase{{{1, 3}, {1, 3}}, SpotList({1, 3}), false},
                                         SpotListCase{{}, SpotList(), true},
                                         SpotListCase{{{1, 3}, {2}, {9, 4}}, SpotList({1, 2, 3, 4, 9}), true},
                                         SpotListCase{{{1, 3}, {2}, {3, 4}}, SpotList({1, 2, 3, 4}), false}));

TEST_F(TrainingSetItems, JoinersKeepOrderAndRepetitions) {
  const auto a = region({1});
  const auto b = region({2});
  JoinRegionLists regions;
  InputPort<Regions> joinedRegions;
  connectPorts(regions.regionsOutput_, joinedRegions);
  // The empty group in the middle must add nothing and must not end the joining, and the second a
  // must stay. The shared pointers are compared, so the result has to hold the same region objects
  // and not equal copies.
  setInputValue(std::vector<Regions>{{a, b}, {}, {a}}, regions.groupsInput_);
  RecordingCallback log;
  regions.run(log);
  EXPECT_EQ(*joinedRegions.get(), (Regions{a, b, a}));

  using Objects = std::vector<std::shared_ptr<StorageObject>>;
  JoinStorageObjectLists objects;
  InputPort<Objects> joinedObjects;
  connectPorts(objects.joinedOutput_, joinedObjects);
  // The first input comes before the second in the result, and b stays twice because it is in
  // both: {b} and {a, b} give {b, a, b}.
  setInputValue(Objects{b}, objects.firstInput_);
  setInputValue(Objects{a, b}, objects.secondInput_);
  objects.run(log);
  EXPECT_EQ(*joinedObjects.get(), (Objects{b, a, b}));
  // Both items ran with the same callback, so it holds one status from each, in the order of the
  // runs.
  EXPECT_EQ(log.statuses_, (std::vector<std::string>{"Joining region lists", "Joining object lists"}));
}

TEST_F(TrainingSetItems, MetaInformationTaggerAddsKeysAndKeepsOthers) {
  const auto a = region({1});
  const auto b = region({2});
  MetaInformation own;
  own.setValue("Own/Key", "kept");
  // Only a starts with an entry set by the test. Its survival beside the new key shows that the
  // item merges the tags into an object's meta information rather than replacing it.
  a->setMetaInformation(own);
  MetaInformation tags;
  tags.setValue("Tool/Name", "Training");
  MetaInformationTagger item;
  setInputValue(std::vector<std::shared_ptr<StorageObject>>{a, b}, item.objectsInput_);
  setInputValue(tags, item.metaInformationInput_);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(a->getMetaValue("Tool/Name"), "Training");
  EXPECT_EQ(a->getMetaValue("Own/Key"), "kept");
  EXPECT_EQ(b->getMetaValue("Tool/Name"), "Training");
  EXPECT_EQ(log.statuses_, std::vector<std::string>{"Tagging MetaInformation"});
  EXPECT_EQ(log.finished_, 1);
}

TEST(SamplePositionGenerator, GivesTheCentres) {
  SamplePositionGenerator item;
  InputPort<boost::numeric::ublas::vector<double>> out;
  connectPorts(item.positionsOutput_, out);
  // The centres are (100 + 101) / 2 = 100.5 and (200 + 204) / 2 = 202. A double holds both
  // exactly, so the checks below need no tolerance.
  setInputValue(std::vector<boost::numeric::interval<double>>{{100, 101}, {200, 204}}, item.intervalsInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_EQ(out.get()->size(), 2u);
  EXPECT_EQ((*out.get())[0], 100.5);
  EXPECT_EQ((*out.get())[1], 202.0);
  EXPECT_EQ(log.statuses_, std::vector<std::string>{"Generate sample position"});
}

std::vector<Spectrum> threeSpectra() {
  std::vector<Spectrum> spectra(3, Spectrum(4));
  for (std::size_t k = 0; k < 3; ++k) {
    // Each entry is different and tells where it came from: bin 3 of spectrum 2 is 23. Swapped
    // rows and columns, or spectra in the wrong order, would therefore show.
    for (std::size_t bin = 0; bin < 4; ++bin) spectra[k][bin] = static_cast<double>(10 * k + bin);
  }
  return spectra;
}

// Hands the three spectra to the collector; the iterator it was given, kept alive past the run.
std::shared_ptr<std::unique_ptr<AbstractSpectraIterator>> feed(ObservationCollector& collector) {
  // This port is gone when the function returns, before the collector runs, so the connection must
  // be made first and the push must leave the value with the collector's input.
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
  connectPorts(source, collector.spectraInput_);
  auto spectra = std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(
      std::make_unique<tavri::test::VectorSpectraIterator>(threeSpectra()));
  source.push(spectra);
  return spectra;
}

TEST(ObservationCollector, MakesOneColumnPerSpectrumAndTheIteratorGivesThemBack) {
  ObservationCollector collector;
  InputPort<math::SampleMatrix> observations;
  connectPorts(collector.observationsOutput_, observations);
  const auto given = feed(collector);
  RecordingCallback log;
  collector.run(log);
  ASSERT_TRUE(observations.hasValue());
  const math::SampleMatrix matrix = *observations.get();
  // Rows are bins and columns are spectra. The two counts differ, so a transposed matrix fails
  // here already.
  ASSERT_EQ(matrix.size1(), 4u);
  ASSERT_EQ(matrix.size2(), 3u);
  const std::vector<Spectrum> spectra = threeSpectra();
  for (std::size_t k = 0; k < 3; ++k) {
    const Spectrum column = boost::numeric::ublas::column(matrix, k);
    EXPECT_EQ(std::vector<double>(column.begin(), column.end()), std::vector<double>(spectra[k].begin(), spectra[k].end()));
  }
  EXPECT_EQ((*given)->currentIndex(), 0u) << "the input itself is not advanced";
  // Three spectra lead to a single progress report, the one at the start. The cancel test below
  // relies on that first report.
  EXPECT_EQ(log.progress_, std::vector<double>{0.0});
  EXPECT_EQ(log.finished_, 1);

  Observations2Iterator back;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> iterator;
  connectPorts(back.spectraOutput_, iterator);
  setInputValue(matrix, back.observationsInput_);
  back.run(log);
  AbstractSpectraIterator& again = **iterator.get();
  ASSERT_EQ(again.count(), 3u);
  // The iterator already stands on the first spectrum, so it is read before next is called. Bin 3
  // gives 3, 13 and 23 in turn.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(again.currentSpectrum()[3], 10.0 * static_cast<double>(k) + 3);
    again.next();
  }
}

TEST(ObservationCollector, ACancelAtTheFirstReportPushesNothing) {
  ObservationCollector collector;
  InputPort<math::SampleMatrix> observations;
  connectPorts(collector.observationsOutput_, observations);
  feed(collector);
  // The function answers true to each report it is asked about, which requests the cancel at the
  // earliest chance. The run must then end without a matrix and without reporting that it
  // finished.
  RecordingCallback log([](int) { return true; });
  collector.run(log);
  EXPECT_FALSE(observations.hasValue());
  EXPECT_EQ(log.finished_, 0);
}

}  // namespace
}  // namespace tavri::ms::pipeline
