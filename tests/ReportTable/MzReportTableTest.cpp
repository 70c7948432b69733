/*
 * Drives the report table widget as a user would: a context fills it, an add action opens a
 * dialog, a prepared handler answers it, and the new headers and cells are read back. Handlers and
 * message box answers have to be prepared before the call that opens the dialog or box. Expected
 * numbers follow from the fixture's three intervals and the results stored in the project. A left
 * view for the interval columns and a right one for the results share one sorting proxy, so
 * sorting, removal and copying involve both. The last tests exercise two dialogs alone.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <boost/numeric/interval.hpp>
#include <limits>
#include <string>
#include <vector>

#include "Common/PageRangeWidget.h"
#include "ReportTable/MzReportTable/ComponentAnalysisColumnsDialog.h"
#include "ReportTable/MzReportTable/ContentTypeCheckBox.h"
#include "ReportTable/MzReportTable/MzReportTable.h"
#include "ReportTable/MzReportTable/ObjectSelectionDialog.h"
#include "ReportTable/MzReportTable/SelectMeanSpectrumDialog.h"
#include "ReportTable/MzReportTable/SelectSingleSpectrumDialog.h"
#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"
#include "ReportTable/ReportTableContext.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/ReportTable/ReportTableProject.h"

namespace {

using Interval = tavri::ms::MzRange::Interval;

// Holds a table over three intervals, which become rows 0 to 2. The table starts without a
// context, so each test sets one itself and can look at the state before it.
class MzReportTableTest : public tavri::test::ReportTableProject {
 protected:
  MzReportTableTest() {
    // A fixed size keeps the layout, and with it the column widths and the rendered picture, from
    // depending on a default.
    table_.resize(900, 400);
    // Bins 100–101 and 103–104 hold two bins each, 102 one.
    range_ = storage_->addMzRange({Interval(99.5, 101.5), Interval(101.8, 102.2), Interval(102.5, 104.5)},
                                  tavri::ms::ObjectName("Rows"));
  }

  // Builds a fresh context with region A, the spectra groups, three spots and the fixture's range.
  // It carries a pointer to sync_, so it must not be used after the fixture is gone.
  ReportTableContext context() {
    ReportTableContext context(storage_, tavri::ms::Quantity(0.0, tavri::ms::QuantityUnit::DALTON),
                               storage_->getSpectraGroups()->getGlobalMassAxis(), &sync_);
    context.setRegions({a_});
    context.setSpectraGroup(storage_->getSpectraGroups());
    // The largest 64-bit value stands for no spectrum: the single spectrum dialog lists two
    // entries for these three spots, 0 and 2.
    context.setSpectrumSpots({std::numeric_limits<std::uint64_t>::max(), 0, 2});
    context.setMzRange(range_);
    return context;
  }

  // Looks the button up by object name. A renamed button gives null, and the tests dereference the
  // result without a check.
  QToolButton* button(const char* name) { return table_.findChild<QToolButton*>(name); }
  QTableView* view(const char* name) { return table_.findChild<QTableView*>(name); }
  // Finds an entry by its exact text; null if the menu has none, which the caller has to test.
  QAction* menuEntry(const QString& text) {
    for (auto* action : table_.getAddMenu()->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }
  QString header(int column) {
    return table_.getModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  std::vector<QString> headers() {
    std::vector<QString> texts;
    for (int c = 0; c < table_.getModel()->columnCount(); ++c) texts.push_back(header(c));
    return texts;
  }
  // Reads the source model, not the proxy, so row r stays interval r however the views are sorted.
  QVariant cell(int row, int column) {
    return table_.getModel()->data(table_.getModel()->index(row, column), Qt::DisplayRole);
  }
  // Checks the objects of the result dialog by name and the choices by text, then presses OK.
  static void answerResults(ObjectSelectionDialog& dialog, const std::vector<std::string>& names,
                            const std::vector<QString>& choices) {
    auto* list = dialog.getObjectWidget()->getActiveModel();
    for (int row = 0; row < list->rowCount(); ++row) {
      const QModelIndex index = list->index(row, 0);
      for (const auto& name : names) {
        // Objects are only ever checked here; one that is already checked stays so, even if it is
        // not named.
        if (index.data().toString().toStdString() == name) list->setData(index, Qt::Checked, Qt::CheckStateRole);
      }
    }
    auto* columns = dialog.getColumnWidget();
    for (int k = 0; k < columns->choiceCount(); ++k) {
      // Choices, in contrast, are set to exactly the given texts: a choice that was checked by
      // default is cleared unless it is listed.
      columns->choice(k)->setChecked(std::find(choices.begin(), choices.end(), columns->choice(k)->text()) !=
                                     choices.end());
    }
    // Accepting does not have to close the dialog. With no object or no choice it shows a message
    // and stays open.
    dialog.accept();
  }

  // Declared before the table, so it is destroyed after it; the table's context keeps a pointer to
  // it.
  ViewAttributeSync sync_;
  MzReportTable table_;
  std::shared_ptr<tavri::ms::MzRange> range_;
};

TEST_F(MzReportTableTest, ContextFillsTheRowsAndTheMenu) {
  // Attached before the context is set, so that the insertion of the first rows and columns is
  // watched too.
  QAbstractItemModelTester tester(table_.getModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_FALSE(button("addButton")->isEnabled());
  table_.setContext(context());
  EXPECT_EQ(table_.getModel()->rowCount(), 3);
  EXPECT_EQ(table_.findChild<StorageObjectComboBox*>("mzRangeBox")->getCurrentObject(), range_);
  EXPECT_TRUE(button("addButton")->isEnabled());
  EXPECT_TRUE(button("removeButton")->isEnabled());
  EXPECT_TRUE(button("exportButton")->isEnabled());
  // The right view hides the centroid and half width columns, which the left view shows; their
  // indices still count, so the first result column is 2.
  EXPECT_TRUE(view("rightTableView")->isColumnHidden(0));
  EXPECT_TRUE(view("rightTableView")->isColumnHidden(1));
  for (const char* entry : {"Add 'Mean Intensities'", "Add 'Skyline Intensities'",
                            "Add 'Intensities from current spectra'", "Add 'Find Peaks' result",
                            "Add 'Find Co-Localized m/z Values' result", "Add 'Find Discriminating m/z Values' result",
                            "Add 'Hypothesis Test' result", "Add 'Component Analysis' result"}) {
    ASSERT_TRUE(menuEntry(entry)) << entry;
    EXPECT_TRUE(menuEntry(entry)->isEnabled()) << entry;
  }
}

// A context without storage leaves the table as empty as before: not even the two interval columns
// appear, and the menu gets no entries.
TEST_F(MzReportTableTest, WithoutStorageNothingHappens) {
  table_.setContext(ReportTableContext(nullptr, {}, nullptr, nullptr));
  EXPECT_EQ(table_.getModel()->columnCount(), 0);
  EXPECT_FALSE(button("addButton")->isEnabled());
  EXPECT_TRUE(table_.getAddMenu()->actions().isEmpty());
}

TEST_F(MzReportTableTest, NoneEmptiesTheRowsKeepsTheColumnsAndDisablesTheButtons) {
  table_.setContext(context());
  // Adds nothing; the count of 3 below is made up of the two interval columns and one peaks
  // column.
  table_.getModel()->addColumn(nullptr);
  // Arranged before onAddFindPeaksResult, because that call opens the dialog and returns when it
  // is finished.
  onReportTableDialog<ObjectSelectionDialog>(
      [](ObjectSelectionDialog& dialog) { answerResults(dialog, {"Peaks"}, {"Highest frequency"}); });
  table_.onAddFindPeaksResult();
  ASSERT_EQ(table_.getModel()->columnCount(), 3);
  table_.onMzRangeChanged(nullptr);
  EXPECT_EQ(table_.getModel()->rowCount(), 0);
  EXPECT_EQ(table_.getModel()->columnCount(), 3);
  EXPECT_FALSE(button("addButton")->isEnabled());
  EXPECT_FALSE(button("removeButton")->isEnabled());
  EXPECT_FALSE(button("exportButton")->isEnabled());
}

TEST_F(MzReportTableTest, AcceptsAtMost2500Intervals) {
  table_.setContext(context());
  // Makes intervals of zero width, 0.001 apart. All are distinct, so none is dropped as a
  // duplicate and the number of rows equals count; 2500 of them reach up to 102.499.
  const auto intervals = [](int count) {
    tavri::ms::MzRange::Range range;
    for (int k = 0; k < count; ++k) range.emplace_back(100 + k * 0.001, 100 + k * 0.001);
    return range;
  };
  table_.onMzRangeChanged(storage_->addMzRange(intervals(2500), tavri::ms::ObjectName("Full")));
  EXPECT_TRUE(prompts_.boxes().empty());
  EXPECT_EQ(table_.getModel()->rowCount(), 2500);
  // Emptied in between, so that the 0 rows after the refusal are clearly the state before it and
  // not a leftover of the 2500.
  table_.onMzRangeChanged(nullptr);
  prompts_.answer(QMessageBox::Ok);
  // One interval above the limit: the range can be stored, but the table answers with a message
  // and takes over none of its rows.
  table_.onMzRangeChanged(storage_->addMzRange(intervals(2501), tavri::ms::ObjectName("Too many")));
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Error");
  EXPECT_EQ(prompts_.boxes()[0].text, "The provided m/z intervals should not exceed 2500");
  EXPECT_EQ(table_.getModel()->rowCount(), 0);  // as it was
  EXPECT_TRUE(button("addButton")->isEnabled());
}

// Two add actions in a row: the second appends its column behind those of the first, so the ROC
// result lands in column 4. Within one result the columns follow the order of the choices.
TEST_F(MzReportTableTest, ThresholdResultsGiveOneColumnPerObjectAndChoice) {
  table_.setContext(context());
  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Select 'Hypothesis Test' result");
    answerResults(dialog, {"Test"}, {"p-Value", "Significance rating"});
  });
  table_.onAddHypothesisTestResult();
  // The adjusted p-values are shown: 100–101 holds two different ones, 102 one.
  const std::vector<double> adjusted = test_->getValues();
  ASSERT_EQ(headers(), (std::vector<QString>{"Centroid [m/z]", QString::fromUtf8("± [Da]"), "p-Value - Test",
                                             "Significance rating - Test"}));
  EXPECT_EQ(cell(0, 2), QVariant("Ambigous Data"));
  // Row 1, [101.8, 102.2], holds bin 102 alone. That is index 2 of the axis, hence adjusted[2].
  EXPECT_EQ(cell(1, 2), QVariant(adjusted[2]));
  // The ambiguous cell brings up the warning. The table is not shown in this test, so isVisible
  // would be false in any case; isVisibleTo asks whether the label would appear along with its
  // table.
  EXPECT_TRUE(table_.findChild<QLabel*>("warningLabel")->isVisibleTo(&table_));

  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Select 'Find discriminative m/z values' result");
    answerResults(dialog, {"ROC"}, {"Maximal discriminative power at centroid"});
  });
  table_.onAddROCResult();
  // The centroid of 99.5–101.5 is 100.5, first reached by 101 with AUC 0.8.
  ASSERT_EQ(table_.getModel()->columnCount(), 5);
  EXPECT_NEAR(cell(0, 4).toDouble(), 0.3, 1e-6);  // stored in single precision
}

TEST_F(MzReportTableTest, ResultDialogRefusesAnEmptyChoice) {
  table_.setContext(context());
  // The first attempt lacks an object, the second has one but no column. Each is answered by a
  // message and leaves the dialog open, so reject is needed to end it, and no column is added.
  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    dialog.accept();  // nothing checked
    answerResults(dialog, {"Peaks"}, {});
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
  });
  // Two answers for two refusals, both queued before the dialog opens.
  prompts_.answer(QMessageBox::Ok);
  prompts_.answer(QMessageBox::Ok);
  table_.onAddFindPeaksResult();
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  EXPECT_EQ(prompts_.boxes()[0].text, "Select at least one 'Find Peaks' result");
  EXPECT_EQ(prompts_.boxes()[1].text, "Select at least one column");
  EXPECT_EQ(table_.getModel()->columnCount(), 2);
}

TEST_F(MzReportTableTest, MeanSpectraColumnsAreGroupedByMeanSpectrumId) {
  table_.setContext(context());
  onReportTableDialog<SelectMeanSpectrumDialog>([this](SelectMeanSpectrumDialog& dialog) {
    // B is checked before A on purpose: the order of the columns must come from the mean spectrum
    // ids and not from the order of the clicks.
    dialog.getRegionBox()->checkRegion(b_);
    dialog.getRegionBox()->checkRegion(a_);
    dialog.getAucCheckBox()->setChecked(true);
    // Intensity and m/z are not touched and yet appear in the headers below, so they are checked
    // from the start in this dialog.
    dialog.getVarianceCheckBox()->setChecked(false);
    dialog.accept();
  });
  table_.onAddMeanSpectrum();
  const auto aMean = a_->getMeanSpectrum(nullptr);
  const auto bMean = b_->getMeanSpectrum(nullptr);
  // Which of the two ids is smaller is not taken for granted; the expected headers are put
  // together from the comparison.
  const bool aFirst = aMean->getId() < bMean->getId();
  const QString aName = QString::fromStdString(a_->getFullName()) + " - No Normalization";
  const QString bName = QString::fromStdString(b_->getFullName()) + " - No Normalization";
  const QString first = aFirst ? aName : bName;
  const QString second = aFirst ? bName : aName;
  EXPECT_EQ(headers(), (std::vector<QString>{"Centroid [m/z]", QString::fromUtf8("± [Da]"),
                                             "Maximum intensity in interval - " + first, "m/z at maximum - " + first,
                                             "Area under curve - " + first, "Maximum intensity in interval - " + second,
                                             "m/z at maximum - " + second, "Area under curve - " + second}));
  // Two interval columns come first and each mean spectrum takes three, so A starts at 2 or at 2 +
  // 3 = 5.
  const int aColumn = aFirst ? 2 : 5;
  // A's mean over 100–101 is 10, 30; over 103–104 40, 50.
  EXPECT_EQ(cell(0, aColumn), QVariant(30.0));
  EXPECT_EQ(cell(0, aColumn + 1), QVariant(101.0));
  // Area over bins 103 and 104, one apart: (40 + 50) / 2 = 45.
  EXPECT_EQ(cell(2, aColumn + 2), QVariant(45.0));
}

TEST_F(MzReportTableTest, SkylineAndDeviationAreTakenAtTheMaximum) {
  table_.setContext(context());
  onReportTableDialog<SelectMeanSpectrumDialog>([this](SelectMeanSpectrumDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Select Skyline Intensities");
    // In the skyline dialog the maximum intensity starts unchecked, which is why no such column is
    // among the expected headers, while m/z at maximum is there unasked.
    EXPECT_FALSE(dialog.getIntensityCheckBox()->isChecked());
    dialog.getVarianceCheckBox()->setChecked(true);
    // Under "TIC" only A has a mean spectrum; B stays out of the result although checked.
    dialog.getNormalizationBox()->setCurrentObject(tic_);
    dialog.getRegionBox()->checkRegion(a_);
    dialog.getRegionBox()->checkRegion(b_);
    dialog.accept();
  });
  table_.onAddSkylineSpectrum();
  const QString name = QString::fromStdString(a_->getFullName()) + " - TIC";
  // All three columns refer to the bin where the mean spectrum is largest, not to the largest
  // deviation or skyline value of the interval. The deviation is the root of the variance at that
  // bin.
  ASSERT_EQ(headers(), (std::vector<QString>{"Centroid [m/z]", QString::fromUtf8("± [Da]"),
                                             "Standard deviation at maximum - " + name, "m/z at maximum - " + name,
                                             "Skyline intensity at maximum - " + name}));
  // A under TIC: maximum 15 at 101 over the first row, where the skyline holds 16 and the variance 1.
  EXPECT_EQ(cell(0, 2), QVariant(1.0));
  EXPECT_EQ(cell(0, 4), QVariant(16.0));
}

// A single spectrum adds two columns. Its name carries the spot number exactly as it is stored,
// counted from 0, in the list as well as in the header.
TEST_F(MzReportTableTest, SingleSpectraNameTheSpotAsStored) {
  table_.setContext(context());
  onReportTableDialog<SelectSingleSpectrumDialog>([](SelectSingleSpectrumDialog& dialog) {
    auto* list = dialog.getSpectrumList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Spectrum: 0");
    EXPECT_EQ(list->item(1)->text(), "Spectrum: 2");
    list->item(0)->setCheckState(Qt::Checked);
    dialog.accept();
  });
  table_.onAddSingleSpectra();
  ASSERT_EQ(table_.getModel()->columnCount(), 4);
  EXPECT_EQ(header(2), "Maximum intensity in interval - Spectrum: 0 - No Normalization");
  EXPECT_EQ(cell(0, 2), QVariant(4.0));  // spectrum 0 over 100–101: 1, 4
}

TEST_F(MzReportTableTest, LoadingsOfATypedRange) {
  table_.setContext(context());
  onReportTableDialog<ComponentAnalysisColumnsDialog>([this](ComponentAnalysisColumnsDialog& dialog) {
    // The box offers the analysis as its first row, chosen at once.
    EXPECT_EQ(dialog.getCurrentObject(), pca_);
    EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.findChild<QRadioButton*>("allRadioButton")->text(), "All 3 Loadings");
    // The typed pages count once this button is chosen instead of "All 3 Loadings".
    dialog.findChild<QRadioButton*>("radioButton")->setChecked(true);
    // Pages are typed from 1, components are numbered from 0. Of "1, 3, 3, 7" the repeated 3
    // counts once and 7 is dropped, as there are three components, which leaves 0 and 2. The
    // headers count from 1 again.
    dialog.findChild<PageRangeWidget*>("rangeWidget")->findChild<QLineEdit*>()->setText("1, 3, 3, 7");
    EXPECT_EQ(dialog.getSelectedComponents(), (std::vector<std::uint64_t>{0, 2}));
    dialog.accept();
  });
  table_.onAddComponentAnalyses();
  ASSERT_EQ(table_.getModel()->columnCount(), 4);
  EXPECT_EQ(header(2), "Loading 1 - PCA");
  EXPECT_EQ(header(3), "Loading 3 - PCA");
  // Component 3 at bin k is 3 (k + 1); its largest over 100–101 is 6.
  EXPECT_EQ(cell(0, 3), QVariant(6.0));
}

TEST_F(MzReportTableTest, RemovesSelectedColumnsButNotTheIntervals) {
  table_.setContext(context());
  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    answerResults(dialog, {"Colocalised"},
                  {"Maximum correlation in interval", "m/z at maximum", "Correlation at centroid"});
  });
  table_.onAddCorrelationResult();
  ASSERT_EQ(table_.getModel()->columnCount(), 5);
  auto* right = view("rightTableView");
  // Selecting a column this way replaces the earlier selection. The next call adds column 4
  // without clearing, so columns 2 and 4 are selected with a gap between them.
  right->selectColumn(2);
  right->selectionModel()->select(table_.getProxy()->index(0, 4),
                                  QItemSelectionModel::Select | QItemSelectionModel::Columns);
  // Taking out column 2 shifts the ones behind it, so removal must not work with outdated indices:
  // "m/z at maximum" from the middle has to be the one that is left.
  button("removeButton")->click();
  EXPECT_EQ(headers(),
            (std::vector<QString>{"Centroid [m/z]", QString::fromUtf8("± [Da]"), "m/z at maximum - Colocalised"}));
}

// Both views sort through one proxy: a click on the left header orders the rows of both.
TEST_F(MzReportTableTest, LeftHeaderSortsBothViews) {
  table_.setContext(context());
  // The width check at the end needs a laid out view, so the table is shown first.
  table_.show();
  auto* left = view("leftTableView");
  left->sortByColumn(0, Qt::DescendingOrder);
  // 103.5 is the centre of the last interval, [102.5, 104.5]. The proxy and the left view's own
  // model have to agree on it.
  EXPECT_EQ(table_.getProxy()->index(0, 0).data(), QVariant(103.5));
  EXPECT_EQ(left->model()->index(0, 0).data(), QVariant(103.5));
  // The left view's model ends after the two interval columns; a third one has no header.
  EXPECT_FALSE(left->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
  // Both columns get the same width: half of the view less two pixels, rounded down.
  EXPECT_EQ(left->columnWidth(0), (left->width() - 2) / 2);
}

// The copy follows the sorted rows and the shown column order, centroid and half width at their
// places, each number with its own precision, under any locale.
TEST_F(MzReportTableTest, CopyIsTheShownTableByteForByte) {
  table_.setContext(context());
  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    answerResults(dialog, {"Peaks"}, {"Highest frequency", "Most frequent m/z in interval"});
  });
  table_.onAddFindPeaksResult();
  // A German locale would write decimal commas; the copied text must keep its points.
  table_.setLocale(QLocale(QLocale::German, QLocale::Germany));
  auto* right = view("rightTableView");
  // The two rows with 0.5 are tied and keep the order of their intervals, 100–101 before 102.
  right->sortByColumn(2, Qt::DescendingOrder);
  // Moves the section on screen and leaves the column's index in the model at 3. It even passes
  // the hidden interval columns, so it comes first in the copied text.
  right->horizontalHeader()->moveSection(3, 0);  // m/z at maximum first
  // Cleared so that text left from an earlier copy cannot satisfy the comparison.
  QApplication::clipboard()->clear();
  button("exportButton")->click();
  // Peaks: 0.1 0.5 0.5 0.2 0.9 0.3; rows by maximum: 103–104 (0.9), 100–101 (0.5), 102 (0.5).
  const QString expected = QString::fromUtf8(
      "Most frequent m/z in interval - Peaks\tCentroid [m/z]\t± [Da]\tHighest frequency - Peaks\n"
      "104.000\t103.500\t1.000\t0.9\n"
      "101.000\t100.500\t1.000\t0.5\n"
      "102.000\t102.000\t0.200\t0.5\n");
  EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard).toUtf8(), expected.toUtf8());
}

// The shown table with its coloured cells, kept for a look: the ambiguous p-value cell is light red.
TEST_F(MzReportTableTest, RendersTheAmbiguousCellLightRed) {
  table_.setContext(context());
  onReportTableDialog<ObjectSelectionDialog>([](ObjectSelectionDialog& dialog) {
    answerResults(dialog, {"Test"}, {"p-Value", "Significance rating"});
  });
  table_.onAddHypothesisTestResult();
  table_.show();
  // Lets pending layout and paint events run before the picture is taken and cell positions are
  // asked for.
  QApplication::processEvents();
  const QImage image = table_.grab().toImage();
  // Saving does not create missing directories, so the path is made first.
  QDir().mkpath(TAVRI_REPORTTABLE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(image.save(QString(TAVRI_REPORTTABLE_TEST_OUTPUT_DIR) + "/MzReportTable.png"));
  auto* right = view("rightTableView");
  const QRect cellRect = right->visualRect(table_.getProxy()->index(0, 2));
  ASSERT_TRUE(cellRect.isValid());
  // visualRect counts from the viewport's corner, the picture from the table's, so the point has
  // to be mapped. Two pixels inwards it avoids the cell's edge and still hits background rather
  // than text.
  const QPoint corner = right->viewport()->mapTo(&table_, cellRect.topLeft() + QPoint(2, 2));
  EXPECT_EQ(image.pixelColor(corner), QColor(255, 128, 128));
  // The cell below, with a single p-value, is the counter-check: the red must belong to the
  // ambiguous cell and not to the whole column.
  const QRect plainRect = right->visualRect(table_.getProxy()->index(1, 2));
  const QPoint plain = right->viewport()->mapTo(&table_, plainRect.topLeft() + QPoint(2, 2));
  EXPECT_NE(image.pixelColor(plain), QColor(255, 128, 128));
}

}  // namespace

namespace {

// Without an analysis OK stays disabled and nothing is selected, even in range mode. The range
// field depends on the radio button alone and can be used before an analysis is chosen.
TEST(ComponentAnalysisColumnsDialog, OkWaitsForAnAnalysis) {
  ComponentAnalysisColumnsDialog dialog;
  EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
  EXPECT_FALSE(dialog.findChild<PageRangeWidget*>("rangeWidget")->isEnabled());
  dialog.findChild<QRadioButton*>("radioButton")->setChecked(true);
  EXPECT_TRUE(dialog.findChild<PageRangeWidget*>("rangeWidget")->isEnabled());
  EXPECT_TRUE(dialog.getSelectedComponents().empty());
}

}  // namespace

namespace {

class SelectMeanSpectrumDialogTest : public tavri::test::ReportTableProject {
 protected:
  // Whether the tree shows a row named so.
  static bool shows(RegionTreeWidget& tree, const QString& name) {
    // The search starts at the first row and descends into child rows; one hit is enough. The
    // exact match matters because "A" would otherwise also be found in "A1".
    auto* model = tree.getTreeView()->model();
    return !model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
  }
  ViewAttributeSync sync_;
};

TEST_F(SelectMeanSpectrumDialogTest, ShownRegionsAreBoldAndTheNormalizationFilters) {
  // B is passed as the shown region, so its row has to be bold and that of A must not be.
  SelectMeanSpectrumDialog dialog(storage_, {b_}, nullptr, &sync_, nullptr);
  auto& tree = *dialog.getRegionBox();
  const auto boldOf = [&tree](const std::shared_ptr<tavri::ms::Region>& region) {
    // For a region missing from the tree, value(0) gives an invalid index and the result is the
    // default font's weight instead of a crash.
    return tree.getModel()->indexesOfRegion(region).value(0).data(Qt::FontRole).value<QFont>().bold();
  };
  EXPECT_TRUE(boldOf(b_));
  EXPECT_FALSE(boldOf(a_));
  // Without normalization A and B have mean spectra, A1 none.
  EXPECT_TRUE(shows(tree, "A"));
  EXPECT_TRUE(shows(tree, "B"));
  EXPECT_FALSE(shows(tree, "A1"));
  // Runs the handler directly after the choice, so the tree is filtered by the time this returns,
  // whether or not setting the object triggers it.
  const auto choose = [&dialog](const std::shared_ptr<tavri::ms::Normalization>& normalization) {
    dialog.getNormalizationBox()->setCurrentObject(normalization);
    dialog.onNormalizationBoxChanged();
  };
  choose(tic_);
  EXPECT_TRUE(shows(tree, "A"));
  EXPECT_FALSE(shows(tree, "B"));
  // A region checked before stays checked, and in the tree, under "TIC".
  choose(nullptr);
  // B has to be checked while no normalization is set, because under "TIC" its row would not be
  // offered.
  tree.checkRegion(b_);
  choose(tic_);
  EXPECT_EQ(tree.getCheckedRegions().size(), 1u);
  tree.checkRegion(a_);
  // B keeps its check but has no mean spectrum under "TIC".
  const auto chosen = dialog.getSelectedMeanSpectra();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen.begin()->first, a_->getMeanSpectrum(tic_)->getId());
}

// No region is checked in either attempt, yet the second message is about columns: the choice of
// columns is examined before that of mean spectra.
TEST_F(SelectMeanSpectrumDialogTest, RefusesWithoutColumnOrMeanSpectrum) {
  SelectMeanSpectrumDialog dialog(storage_, {}, nullptr, &sync_, nullptr);
  prompts_.answer(QMessageBox::Ok);
  prompts_.answer(QMessageBox::Ok);
  dialog.accept();
  // Clears the three boxes that can be on from the start; the one for the area is left alone, and
  // the refusal shows that it was off.
  for (auto* box : {dialog.getIntensityCheckBox(), dialog.getVarianceCheckBox(), dialog.getMzCheckBox()}) {
    box->setChecked(false);
  }
  dialog.accept();
  ASSERT_EQ(prompts_.boxes().size(), 2u);
  EXPECT_EQ(prompts_.boxes()[0].text, "Select at least one mean spectrum");
  EXPECT_EQ(prompts_.boxes()[1].text, "Select at least one column");
}

}  // namespace
