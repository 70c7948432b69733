/*
 * Asks the report table's columns, number delegate and model for cell values and compares them
 * with results worked out by hand. A result column takes a mass axis, one value per bin, a list of
 * intervals and a content type; its row r then answers for interval r. The parameterised suite
 * walks through the content types over one small axis, and the single tests cover sorting,
 * colours, star pictures and number formats. The model tests put a result column behind the two
 * interval columns and swap the m/z range underneath, so that rows and cells have to follow.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QStandardItemModel>
#include <boost/numeric/interval.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ReportTable/MzReportTable/IntervalTableColumn.h"
#include "ReportTable/MzReportTable/MzReportTableRole.h"
#include "ReportTable/MzReportTable/PreciseItemDelegate.h"
#include "ReportTable/MzReportTable/StorageObjectTableColumn.h"
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"
#include "tavri/ms/ObjectName.h"
#include "tests/ReportTable/ReportTableProject.h"

namespace {

using Interval = tavri::ms::MzRange::Interval;

// Six bins, one apart: bin k lies at 100 + k, so a value list can be read against the axis by
// position.
const std::vector<double> kAxis{100, 101, 102, 103, 104, 105};

// Row r of a column is asked through any index of row r.
QModelIndex rowIndex(int row) {
  // An index points into its model and is worthless once the model is gone, so the model is static
  // and outlives each returned index. It has ten rows; a row above 9 would give an invalid index.
  static QStandardItemModel rows(10, 1);
  return rows.index(row, 0);
}

// One cell of a result column over kAxis.
struct MzCellCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  // One value per bin of kAxis, in the same order.
  std::vector<double> values;
  Interval interval;
  // As the cases show: 0 minimum, 1 m/z at minimum, 2 maximum, 3 m/z at maximum, 4 area, 5 value
  // at the centroid, 6 rating, 7 p-value, 8 discriminative power, 9 extra value at the maximum.
  int contentType;
  QVariant expected;  // a double (to 1e-12) or a text
};

class MzReportColumnRule : public testing::TestWithParam<MzCellCase> {};

TEST_P(MzReportColumnRule, ShowsTheHandDerivedValue) {
  const auto& c = GetParam();
  // The single interval of the case is row 0. The last list holds the extra values, again one per
  // bin; extraAtMaximum reads its 40 from there.
  const StorageObjectTableColumn column("Header", "Object", 6, 'g', kAxis, c.values, {c.interval}, c.contentType,
                                        {10, 20, 30, 40, 50, 60});
  const QVariant shown = column.data(rowIndex(0), Qt::DisplayRole);
  // The type of the expectation picks the comparison: texts have to match exactly, numbers within
  // a tolerance.
  if (c.expected.type() == QVariant::String) {
    EXPECT_EQ(shown.toString(), c.expected.toString());
  } else {
    // Stops the case if a text came back. Without this, "No Data" would convert to 0 and pass for
    // areaAllNegative, which expects 0.0.
    ASSERT_EQ(shown.type(), QVariant::Double) << shown.toString().toStdString();
    EXPECT_NEAR(shown.toDouble(), c.expected.toDouble(), 1e-12);
  }
}

// Bin k holds k + 1, so a shown value reveals the bin it came from: 4 can stem from 103 alone.
const std::vector<double> kRising{1, 2, 3, 4, 5, 6};

// Each case runs as a test of its own under its name. Worked numbers for the less obvious ones:
// areaOfFirstBin is 0.5 * 4 = 2, areaOfInnerBin is (0.5 + 0.5) * -3 = -3, aucLow is |0.2 - 0.5|
// and aucHigh |0.8 - 0.5|, both 0.3. With two or more bins the area is a sum of trapezoids over
// values clamped at 0, which is why areaAllNegative ends at 0.
INSTANTIATE_TEST_SUITE_P(
    MzReportColumns, MzReportColumnRule,
    testing::Values(
        // No bin between 100.2 and 100.8: every type says so.
        MzCellCase{"noBinMinimum", kRising, Interval(100.2, 100.8), 0, QString("No Data")},
        MzCellCase{"noBinMzAtMinimum", kRising, Interval(100.2, 100.8), 1, QString("No Data")},
        MzCellCase{"noBinMaximum", kRising, Interval(100.2, 100.8), 2, QString("No Data")},
        MzCellCase{"noBinMzAtMaximum", kRising, Interval(100.2, 100.8), 3, QString("No Data")},
        MzCellCase{"noBinArea", kRising, Interval(100.2, 100.8), 4, QString("No Data")},
        MzCellCase{"noBinCentroid", kRising, Interval(100.2, 100.8), 5, QString("No Data")},
        MzCellCase{"noBinRating", kRising, Interval(100.2, 100.8), 6, QString("No Data")},
        MzCellCase{"noBinPValue", kRising, Interval(100.2, 100.8), 7, QString("No Data")},
        MzCellCase{"noBinPower", kRising, Interval(100.2, 100.8), 8, QString("No Data")},
        MzCellCase{"noBinExtra", kRising, Interval(100.2, 100.8), 9, QString("No Data")},
        // Equal extremes at 101 and 102: the lower m/z wins.
        MzCellCase{"equalMaximaLowerBin", {0, 5, 5, 1, 0, 0}, Interval(100.5, 103.5), 3, 101.0},
        MzCellCase{"equalMinimaLowerBin", {9, 2, 2, 7, 9, 9}, Interval(100.5, 103.5), 1, 101.0},
        // Both bounds are bins of the interval.
        MzCellCase{"lowerBoundIncluded", {0, 9, 1, 1, 0, 0}, Interval(101, 103), 2, 9.0},
        MzCellCase{"upperBoundIncluded", {0, 1, 1, 9, 0, 0}, Interval(101, 103), 2, 9.0},
        // Only 102 lies in [101.9, 102.3]; its centre 102.1 is first reached by 103.
        MzCellCase{"centroidAboveInterval", kRising, Interval(101.9, 102.3), 5, 4.0},
        // The interval reaches past 105: no bin at or above its centre 105.25.
        MzCellCase{"centroidPastAxis", kRising, Interval(104.5, 106), 5, QString("No Data")},
        MzCellCase{"powerPastAxis", kRising, Interval(104.5, 106), 8, QString("No Data")},
        // p-value ratings of the smallest p-value in the interval.
        MzCellCase{"below0001", {0.0009, 1, 1, 1, 1, 1}, Interval(100, 100), 6, QString("<0.001")},
        MzCellCase{"exactly0001", {0.001, 1, 1, 1, 1, 1}, Interval(100, 100), 6, QString("<0.01")},
        MzCellCase{"exactly005", {0.05, 1, 1, 1, 1, 1}, Interval(100, 100), 6, QString(">=0.05")},
        MzCellCase{"twoPValuesRating", {1, 0.01, 0.02, 1, 1, 1}, Interval(101, 102), 6, QString("<0.05")},
        MzCellCase{"twoPValues", {1, 0.01, 0.02, 1, 1, 1}, Interval(101, 102), 7, QString("Ambigous Data")},
        MzCellCase{"onePValue", {1, 0.02, 0.02, 1, 1, 1}, Interval(101, 102), 7, 0.02},
        // |AUC - 0.5| at the centroid bin.
        MzCellCase{"aucLow", {0.2, 0.8, 0, 0, 0, 0}, Interval(100, 100), 8, 0.3},
        MzCellCase{"aucHigh", {0.2, 0.8, 0, 0, 0, 0}, Interval(101, 101), 8, 0.3},
        // One bin at the start of the axis: half the distance to 101 times its value.
        MzCellCase{"areaOfFirstBin", {4, 1, 1, 1, 1, 1}, Interval(99.5, 100.2), 4, 2.0},
        // One inner bin: half of each neighbour distance, not clamped.
        MzCellCase{"areaOfInnerBin", {0, 0, -3, 0, 0, 0}, Interval(101.9, 102.1), 4, -3.0},
        // Trapezoids 101–102: (1 + 3) / 2, 102–103: (3 + 0) / 2 with -1 clamped to 0.
        MzCellCase{"areaClampsNegatives", {0, 1, 3, -1, 0, 0}, Interval(101, 103), 4, 3.5},
        MzCellCase{"areaAllNegative", {-1, -2, -3, -4, -5, -6}, Interval(100, 103), 4, 0.0},
        // The extra value at the bin of the maximum (103 → 40).
        MzCellCase{"extraAtMaximum", {0, 1, 2, 9, 1, 0}, Interval(101, 104), 9, 40.0}),
    [](const auto& info) { return std::string(info.param.name); });

// An interval without a bin shows "No Data" as text but still needs a sort key, a number, for all
// ten content types. Even the rating and p-value types, which can draw stars or a colour, draw
// nothing here.
TEST(MzReportColumn, EmptyIntervalSortsAsZeroAndHasNoPictureOrBackground) {
  for (int type = 0; type <= 9; ++type) {
    const StorageObjectTableColumn column("H", "", 6, 'g', kAxis, kRising, {Interval(100.2, 100.8)}, type);
    EXPECT_EQ(column.data(rowIndex(0), SortRole), QVariant(0.0)) << type;
    EXPECT_FALSE(column.data(rowIndex(0), Qt::DecorationRole).isValid()) << type;
    EXPECT_FALSE(column.data(rowIndex(0), Qt::BackgroundRole).isValid()) << type;
  }
}

// Row 0 spans two different p-values, 0.01 and 0.02, and is ambiguous. Row 1 holds bin 103 alone,
// so it keeps a plain background and sorts by its own value, 1.
TEST(MzReportColumn, AmbiguousPValueIsLightRedAndSortsAsZero) {
  const StorageObjectTableColumn column("p", "", 6, 'g', kAxis, {1, 0.01, 0.02, 1, 1, 1},
                                        {Interval(101, 102), Interval(103, 103)}, 7);
  EXPECT_EQ(column.data(rowIndex(0), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 128, 128, 255));
  EXPECT_EQ(column.data(rowIndex(0), SortRole), QVariant(0.0));
  EXPECT_FALSE(column.data(rowIndex(1), Qt::BackgroundRole).isValid());
  EXPECT_EQ(column.data(rowIndex(1), SortRole), QVariant(1.0));
  // Precision and format travel with each cell through roles of their own; the format character is
  // handed over as an int.
  EXPECT_EQ(column.data(rowIndex(0), PrecisionRole), QVariant(6));
  EXPECT_EQ(column.data(rowIndex(0), FormatRole), QVariant(int('g')));
  // A row beyond the two intervals yields an invalid variant, not the text "No Data".
  EXPECT_FALSE(column.data(rowIndex(2), Qt::DisplayRole).isValid());
}

// Filled stars from the left, as many as the p-value earns: each third of the picture is
// compared with the star picture it should hold.
TEST(MzReportColumn, RatingPictureHoldsEarnedStars) {
  // Images of different pixel formats do not compare equal, so both stars and the drawn picture
  // are brought to the same format first.
  const QImage filled = QPixmap(":/MzRangeTable/FilledStar").toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage empty = QPixmap(":/MzRangeTable/EmptyStar").toImage().convertToFormat(QImage::Format_ARGB32);
  // Guards the comparisons below: if the resources failed to load, both stars would be null images
  // and filled and empty could not be told apart.
  ASSERT_FALSE(filled.isNull());
  ASSERT_NE(filled, empty);
  // Each limit belongs to the worse rating: 0.0009 earns three stars, but exactly 0.001 earns two
  // and exactly 0.05 none.
  const std::vector<std::pair<double, int>> cases{{0.0009, 3}, {0.001, 2}, {0.02, 1}, {0.05, 0}};
  for (const auto& [p, stars] : cases) {
    const StorageObjectTableColumn column("r", "", 3, 'f', kAxis, {p, 1, 1, 1, 1, 1}, {Interval(100, 100)}, 6);
    const QImage picture =
        column.data(rowIndex(0), Qt::DecorationRole).value<QPixmap>().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(filled.width() * 3, filled.height()));
    for (int k = 0; k < 3; ++k) {
      // Cuts out star k, which starts at k star widths. For p = 0.02 one star is earned, so k = 0
      // must be filled and k = 1 and 2 empty.
      const QImage third = picture.copy(k * filled.width(), 0, filled.width(), filled.height());
      EXPECT_EQ(third, k < stars ? filled : empty) << "p " << p << " star " << k;
    }
    // The rating column sorts by its text.
    EXPECT_EQ(column.data(rowIndex(0), SortRole).type(), QVariant::String);
  }
}

// The last constructor argument selects what is shown: 0 the centre, 1 the half width. [100, 101]
// gives 100.5 and 0.5.
TEST(MzReportColumn, IntervalColumnsShowCentreAndHalfWidth) {
  IntervalTableColumn centroid("c", "", 3, 'f', 0);
  IntervalTableColumn halfWidth("w", "", 3, 'f', 1);
  centroid.setIntervals({Interval(100, 101)});
  halfWidth.setIntervals({Interval(100, 101)});
  EXPECT_EQ(centroid.data(rowIndex(0), Qt::DisplayRole), QVariant(100.5));
  EXPECT_EQ(halfWidth.data(rowIndex(0), SortRole), QVariant(0.5));
}

// The German locale passed in would write 1234.568 with a decimal comma; the delegate has to
// ignore it.
TEST(PreciseItemDelegate, FormatsNumbersWithPointUnderAnyLocale) {
  MzReportTable::PreciseItemDelegate delegate(6);
  delegate.setPrecision(3);
  delegate.setFormat('f');
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(delegate.displayText(1234.56789, german), "1234.568");
  // A null format character still gives three fixed decimals, where 'g' would shorten the number
  // to 0.5.
  delegate.setFormat(0);
  EXPECT_EQ(delegate.displayText(0.5, german), "0.500");
  // Under 'g' the precision counts significant digits, not decimals. The exponent of this number
  // is -4, the smallest that 'g' still writes without exponent notation.
  delegate.setFormat('g');
  delegate.setPrecision(6);
  EXPECT_EQ(delegate.displayText(0.000123456789, german), "0.000123457");
  EXPECT_EQ(delegate.displayText(QString("No Data"), german), "No Data");
}

class StorageObjectTableModelTest : public tavri::test::ReportTableProject {
 protected:
  StorageObjectTableModel model_;
  // Declared after the model because it is built on its address and must be destroyed first. It
  // follows each change of the model and aborts on the first breach of the item model contract.
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Fatal};
  tavri::ms::Quantity width_{0.0, tavri::ms::QuantityUnit::DALTON};
};

TEST_F(StorageObjectTableModelTest, RowsAreTheNormalisedIntervalsAndColumnsFollowThem) {
  // Passed out of order and with a duplicate on purpose. After sorting, row 0 is [99.5, 100.5]
  // with centre 100 and row 1 is [103.5, 104.5] with half width 0.5.
  const auto range = storage_->addMzRange({Interval(103.5, 104.5), Interval(99.5, 100.5), Interval(99.5, 100.5)},
                                          tavri::ms::ObjectName("Two"));
  model_.setMzRange(range, width_, 3);
  ASSERT_EQ(model_.rowCount(), 2);  // sorted, the duplicate dropped
  ASSERT_EQ(model_.columnCount(), 2);
  EXPECT_EQ(model_.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Centroid [m/z]"));
  EXPECT_EQ(model_.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant(QString::fromUtf8("± [Da]")));
  EXPECT_EQ(model_.data(model_.index(0, 0), Qt::DisplayRole), QVariant(100.0));
  EXPECT_EQ(model_.data(model_.index(1, 1), Qt::DisplayRole), QVariant(0.5));
  EXPECT_EQ(model_.flags(model_.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

  // The column gets the model's own intervals, not the list passed to storage, so that its rows
  // line up with the sorted ones. Row 1 then covers bin 104 alone, whose value is 5.
  model_.addColumn(
      new StorageObjectTableColumn("Max", "Peaks", 6, 'g', massAxis(), {1, 2, 3, 4, 5, 6}, model_.getIntervals(), 2));
  EXPECT_EQ(model_.headerData(2, Qt::Horizontal, Qt::DisplayRole), QVariant("Max - Peaks"));
  EXPECT_EQ(model_.headerData(2, Qt::Horizontal, Qt::ToolTipRole), QVariant("Peaks"));
  EXPECT_EQ(model_.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole), QVariant(int(Qt::AlignLeft)));
  EXPECT_FALSE(model_.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
  EXPECT_EQ(model_.data(model_.index(1, 2), Qt::DisplayRole), QVariant(5.0));
  EXPECT_FALSE(model_.hasIncompatibleCells());

  // Another object keeps the result column and re-evaluates it; the interval columns stay two.
  const auto outside = storage_->addMzRange({Interval(100.2, 100.8)}, tavri::ms::ObjectName("Gap"));
  model_.setMzRange(outside, width_, 3);
  ASSERT_EQ(model_.columnCount(), 3);
  EXPECT_EQ(model_.data(model_.index(0, 2), Qt::DisplayRole), QVariant("No Data"));
  EXPECT_TRUE(model_.hasIncompatibleCells());

  // No range means no rows but keeps all three columns. With no cell left, none can be
  // incompatible.
  model_.setMzRange(nullptr, width_, 3);
  EXPECT_EQ(model_.rowCount(), 0);
  EXPECT_EQ(model_.columnCount(), 3);
  EXPECT_FALSE(model_.hasIncompatibleCells());
}

TEST_F(StorageObjectTableModelTest, IntervalColumnsCannotBeRemoved) {
  model_.setMzRange(storage_->addMzRange({Interval(100, 101)}, tavri::ms::ObjectName("R")), width_, 3);
  model_.addColumn(
      new StorageObjectTableColumn("Max", "", 6, 'g', massAxis(), {1, 2, 3, 4, 5, 6}, model_.getIntervals(), 2));
  // A null column is ignored: the count below is 3, the two interval columns and "Max".
  model_.addColumn(nullptr);
  // The answer has to be queued before removeColumn, which opens the message box itself.
  prompts_.answer(QMessageBox::Ok);
  EXPECT_FALSE(model_.removeColumn(1));
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Error");
  EXPECT_EQ(prompts_.boxes()[0].text, "The column containing the intervals of the m/z intervals can not be deleted.");
  EXPECT_EQ(model_.columnCount(), 3);
  // Index 2 is the first result column and therefore the first that may go.
  EXPECT_TRUE(model_.removeColumn(2));
  EXPECT_EQ(model_.columnCount(), 2);
}

}  // namespace
