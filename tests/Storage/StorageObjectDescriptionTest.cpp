/*
 * Checks the HTML that describes a stored object or a bare set of meta information. Keys with
 * slashes are read as paths: the part under "Tool/Input Data" lists ids, which are looked up in
 * the storage and shown by name and type. Names, values and tags must be escaped, so several tests
 * use "<b>&" as a text. Further cases cover the limit on listed inputs, inputs changed since they
 * were used, and the region, tag and preview sections.
 */
#include "Storage/StorageObjectDescription.h"

#include <QTextDocument>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/Storage/StoredObjectsFixture.h"

namespace {

using tavri::ms::MetaInformation;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Counts occurrences that do not overlap, going on behind each match. The piece must not be empty,
// or the search would never advance.
std::size_t descriptionCount(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

class StorageObjectDescriptionTest : public tavri::test::StoredObjectsFixture {
protected:
  // Ids among the values are resolved against the fixture's storage. A limit of -1 lists each
  // input.
  std::string describe(std::map<std::string, std::string> values, int limit) {
    return StorageObjectDescription(MetaInformation(std::move(values)), storage_.get(), limit).toHtml().toStdString();
  }
};

TEST_F(StorageObjectDescriptionTest, DescribesToolInputsParametersAndUserEntriesWithEscapedTexts) {
  const auto peaks = addMzRange("Peaks");
  const auto marked = addMzRange("<b>&");
  // The map sorts its keys, so the inputs come out as Intervals, Marked, Normalization, Spectra,
  // whatever the order here. Two ids match no object: the one under Normalization is shown as it
  // stands, the other as unavailable. Parameters nested a level deeper, such as "Sub/x", and the
  // "Auto Parameters" must not appear.
  const std::string html = describe({{"Produced by", "Tavri Lab"},
                                     {"Tool/Name", "Segmentation"},
                                     {"Tool/Input Data/Intervals", peaks->getId()},
                                     {"Tool/Input Data/Marked", marked->getId()},
                                     {"Tool/Input Data/Normalization", "gone-normalization"},
                                     {"Tool/Input Data/Spectra", "no-such-id"},
                                     {"Tool/Parameters/k", "<b>&"},
                                     {"Tool/Parameters/Sub/x", "1"},
                                     {"Tool/Auto Parameters/Only/x", "1"},
                                     {"User/Note", "n"}},
                                    -1);
  // Compares the complete text, so an extra section or a changed order fails too.
  EXPECT_EQ(html,
            "Produced by: Tavri Lab<br />"
            "<h3>Created by \"Segmentation\"</h3>"
            "<h4>Input data</h4><ul><li>Peaks (MzRange)</li><li>&lt;b&gt;&amp; (MzRange)</li>"
            "<li>gone-normalization</li><li>Unavailable Object:no-such-id</li></ul>"
            "<h4>Parameters</h4><ul><li>k: &lt;b&gt;&amp;</li></ul>"
            "<h3>User Information</h3><ul><li>Note: n</li></ul>");
  // Read as rich text, the name and the value show as typed.
  QTextDocument document;
  document.setHtml(QString::fromStdString(html));
  EXPECT_THAT(document.toPlainText().toStdString(), HasSubstr("<b>& (MzRange)"));
  EXPECT_THAT(document.toPlainText().toStdString(), HasSubstr("k: <b>&"));
}

struct DescriptionLimitCase {
  const char* name;
  int limit;
  int inputs;
  std::size_t listed;
  const char* more;  // "" when every input is listed
};

class StorageObjectDescriptionLimits : public StorageObjectDescriptionTest,
                                       public testing::WithParamInterface<DescriptionLimitCase> {};

TEST_P(StorageObjectDescriptionLimits, ListAtMostTheLimitUnlessOnlyOneMoreRemains) {
  const auto& limits = GetParam();
  const auto range = addMzRange("Input");
  std::map<std::string, std::string> values{{"Tool/Name", "Tool"}};
  // Each key differs but points to the same object, so the listed lines are identical and can be
  // counted.
  for (int i = 0; i < limits.inputs; ++i) values["Tool/Input Data/Input " + std::to_string(i)] = range->getId();
  const std::string html = describe(values, limits.limit);
  EXPECT_EQ(descriptionCount(html, "<li>Input (MzRange)</li>"), limits.listed);
  if (std::string(limits.more).empty()) {
    EXPECT_THAT(html, Not(HasSubstr("more...")));
  } else {
    EXPECT_THAT(html, EndsWith(std::string("<li>Input (MzRange)</li>") + limits.more + "</ul>"));
  }
}

// With limit 3, a fourth input is still listed, since a line saying "1 more" would take the same
// room. Five inputs give 3 lines and "2 more...", ten give 3 and "7 more...".
INSTANTIATE_TEST_SUITE_P(Description, StorageObjectDescriptionLimits,
                         testing::Values(DescriptionLimitCase{"three", 3, 3, 3, ""},
                                         DescriptionLimitCase{"fourInFull", 3, 4, 4, ""},
                                         DescriptionLimitCase{"fiveAsThreeAndTwoMore", 3, 5, 3, "<li>2 more...</li>"},
                                         DescriptionLimitCase{"tenAsThreeAndSevenMore", 3, 10, 3, "<li>7 more...</li>"},
                                         DescriptionLimitCase{"noLimit", -1, 10, 10, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tool's inputs are stored with the hash that each region had at the time, under "RegionHashes"
// and the same input name. A stored hash that differs from the region's present one marks the
// entry.
TEST_F(StorageObjectDescriptionTest, MarksAValueRegionWhoseSpotsChangedInRed) {
  const auto value = get<tavri::ms::AbstractRegion>("three");
  ASSERT_TRUE(value);
  const std::string name = value->getFullName();
  const std::string changed = describe(
      {{"Tool/Name", "Test"}, {"Tool/Input Data/Stage", "three"}, {"Tool/Input Data/RegionHashes/Stage", "stale"}}, 3);
  EXPECT_THAT(changed, HasSubstr("<li style=\"color: #ed1c24;\">" + name + " (AttributeValueRegion has changed)</li>"));
  const std::string same = describe(
      {{"Tool/Name", "Test"}, {"Tool/Input Data/Stage", "three"}, {"Tool/Input Data/RegionHashes/Stage", value->getHash()}},
      3);
  // The list holds this single item, which shows that the hash entry is not listed as an input of
  // its own.
  EXPECT_THAT(same, HasSubstr("<ul><li>" + name + " (AttributeValueRegion)</li></ul>"));
}

TEST_F(StorageObjectDescriptionTest, AddsRegionFactsTagsAndTheBookmarkPreview) {
  auto dictionary = std::make_shared<StorageDictionary>(storage_);
  // A second tag that the region does not carry, so the description has to pick by id and leave
  // this one out.
  dictionary->addTag("Spare");
  const auto& marked = dictionary->addTag("<b>&");
  const auto tumour = get<tavri::ms::AbstractRegion>("r7x1y2z9w5");
  dictionary->setTags(*tumour, {marked.getId()});
  const std::string html =
      StorageObjectDescription(tumour, dictionary.get(), 3).toHtml().toStdString();
  EXPECT_THAT(html, StartsWith("Date: 17-03-15 10:22:33<br />"));
  // The area is the number of spectra times the raster cell: 2 x 0.05 mm x 0.05 mm = 0.005 mm².
  EXPECT_THAT(html, EndsWith("<h3>Region</h3><li>Number of spectra: 2</li><li>Area: 0.005000mm<sup>2</sup></li>"
                             "<li>Raster sizes: 50\u00b5m x 50\u00b5m</li>"
                             "<h3>Tags</h3><ul><li>&lt;b&gt;&amp;</li></ul>"));
  // Without a dictionary the ids cannot be turned into names, and the section is left out although
  // the region has a tag.
  EXPECT_THAT(StorageObjectDescription(tumour, nullptr, 3).toHtml().toStdString(), Not(HasSubstr("Tags")));

  const auto bookmark = addBookmark("Session");
  EXPECT_THAT(StorageObjectDescription(bookmark, dictionary.get(), 3).toHtml().toStdString(),
              EndsWith("<h3>Preview</h3><br />"));
}

}  // namespace
