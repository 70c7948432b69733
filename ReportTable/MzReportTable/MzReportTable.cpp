/*
 * Shows one row per m/z interval and lets the user append columns computed from stored results and
 * spectra. setContext supplies the data sources and the interval lists, and choosing a list fills
 * the model. Each add handler then runs a dialog, reads an axis with its values and gives both,
 * with the model's current intervals, to a new column. Two views share one sorted proxy: the left
 * one shows the interval columns, the right one the added ones. The export reads that proxy too,
 * so it follows the sorting on screen.
 */
#include "ReportTable/MzReportTable/MzReportTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "ReportTable/MzReportTable/ComponentAnalysisColumnsDialog.h"
#include "ReportTable/MzReportTable/ContentTypeCheckBox.h"
#include "ReportTable/MzReportTable/MzReportTableRole.h"
#include "ReportTable/MzReportTable/ObjectSelectionDialog.h"
#include "ReportTable/MzReportTable/PreciseItemDelegate.h"
#include "ReportTable/MzReportTable/SelectMeanSpectrumDialog.h"
#include "ReportTable/MzReportTable/SelectSingleSpectrumDialog.h"
#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"
#include "ReportTable/MzReportTable/StorageObjectTableColumn.h"
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"
#include "ReportTable/MzReportTable/TwoColumnProxy.h"
#include "ReportTable/ReportTableContext.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "ui_MzReportTable.h"

namespace {

// The limit is inclusive: 2500 intervals are accepted and 2501 refused. The error text in
// onMzRangeChanged spells the number out and has to change with it.
constexpr std::size_t kMzReportTableMaxIntervals = 2500;

// Missing positions give an empty axis instead of a failure.
std::vector<double> mzReportTablePositions(const std::shared_ptr<tavri::ms::SamplePositions>& positions) {
  std::vector<double> values;
  if (positions) positions->getPositions(values);
  return values;
}

QString mzReportTableName(const tavri::ms::StorageObject& object) {
  return QString::fromStdString(object.getName().toString());
}

// One column the user can tick in a result dialog. The text is only marked for translation here
// and translated when the dialog is built; the content type, format and precision are passed on to
// the column, and checked is the initial tick.
struct MzReportTableChoice {
  const char* text;
  int contentType;
  bool checked;
  char format;
  int precision;
};

}  // namespace

MzReportTable::MzReportTable(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MzReportTable>()),
      model_(new StorageObjectTableModel(this)),
      proxy_(new QSortFilterProxyModel(this)),
      delegate_(new PreciseItemDelegate(6, this)),
      addMenu_(new QMenu(this)) {
  ui_->setupUi(this);
  ui_->leftTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Moved sections change only the visual order, which is why tableText has to map visual
  // positions back to logical columns.
  ui_->rightTableView->horizontalHeader()->setSectionsMovable(true);
  ui_->mzRangeBox->setNullptrName(tr("Select m/z intervals"));
  connect(ui_->mzRangeBox, &StorageObjectComboBox::currentObjectChanged, this, &MzReportTable::onMzRangeChanged);

  proxy_->setSourceModel(model_);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  // Sorting compares the values under SortRole rather than the displayed text; as numbers 9.5
  // comes before 10, as text it would come after.
  proxy_->setSortRole(SortRole);
  proxy_->setDynamicSortFilter(true);
  auto* twoColumns = new TwoColumnProxy(this);
  // The left view is stacked on the sorting proxy, not on the model, so a sort reorders both views
  // and their rows stay side by side.
  twoColumns->setSourceModel(proxy_);
  ui_->leftTableView->setModel(twoColumns);
  ui_->rightTableView->setModel(proxy_);

  auto* rightHorizontal = ui_->rightTableView->horizontalScrollBar();
  // The separate scroll bar stands in for the right view's own: it takes over that bar's range and
  // passes its value back.
  connect(rightHorizontal, &QScrollBar::rangeChanged, ui_->horizontalScrollBar, &QScrollBar::setRange);
  connect(ui_->horizontalScrollBar, &QScrollBar::valueChanged, rightHorizontal, &QScrollBar::setValue);
  auto* leftVertical = ui_->leftTableView->verticalScrollBar();
  auto* rightVertical = ui_->rightTableView->verticalScrollBar();
  // Connecting both directions does not loop, because a scroll bar emits valueChanged only when
  // its value really changes.
  connect(leftVertical, &QScrollBar::valueChanged, rightVertical, &QScrollBar::setValue);
  connect(rightVertical, &QScrollBar::valueChanged, leftVertical, &QScrollBar::setValue);

  ui_->leftTableView->setItemDelegate(delegate_);
  ui_->rightTableView->setItemDelegate(delegate_);
  // There are no rows to add columns to yet; onMzRangeChanged enables the buttons once an interval
  // list is chosen.
  ui_->addButton->setEnabled(false);
  ui_->removeButton->setEnabled(false);
  ui_->exportButton->setEnabled(false);
  ui_->warningLabel->hide();
}

MzReportTable::~MzReportTable() = default;

void MzReportTable::setContext(const ReportTableContext& context) {
  // A context without storage is ignored as a whole, so the table keeps its former sources and
  // contents.
  if (!context.getStorage()) return;
  storage_ = context.getStorage();
  intervalWidth_ = context.getIntervalWidth();
  regions_ = context.getRegions();
  normalization_ = context.getNormalization();
  spectraGroup_ = context.getSpectraGroup();
  spectrumSpots_ = context.getSpectrumSpots();
  displayPrecision_ = context.getDisplayPrecision();
  viewAttributeSync_ = context.getViewAttributeSync();

  tavri::ms::StorageObjectPtrList ranges;
  for (auto& range : storage_->getMzRanges()) ranges.push_back(std::move(range));
  // The null entry lets the user choose no interval list at all; its label replaces the prompt set
  // in the constructor.
  ranges.push_back(nullptr);
  ui_->mzRangeBox->setNullptrName(" < None >");
  ui_->mzRangeBox->setObjects(ranges, nullptr);
  ui_->mzRangeBox->setCurrentObject(context.getMzRange());
  // The box announces only a change of its row; a table still without its interval columns
  // was not filled yet.
  if (model_->columnCount() == 0) onMzRangeChanged(ui_->mzRangeBox->getCurrentObject());
  buildAddMenu();
}

void MzReportTable::buildAddMenu() {
  // Clearing first keeps a second setContext from listing every entry twice.
  addMenu_->clear();
  // Each entry calls a slot without arguments, so handlers that share code need a small slot of
  // their own per variant. An entry is enabled by what the storage and the context hold at this
  // moment; the result dialogs query the storage again when they open.
  const auto addEntry = [this](const char* text, const char* icon, void (MzReportTable::*slot)(), bool enabled) {
    QAction* action = addMenu_->addAction(QIcon(icon), text);
    connect(action, &QAction::triggered, this, slot);
    action->setEnabled(enabled);
  };
  // The largest 64-bit value marks a place without a spectrum, so one real spot among such places
  // is enough to enable the entry.
  const bool anySpot = std::any_of(spectrumSpots_.begin(), spectrumSpots_.end(), [](std::uint64_t spot) {
    return spot != std::numeric_limits<std::uint64_t>::max();
  });
  addEntry("Add 'Mean Intensities'", ":/StorageObjects/Spectrum", &MzReportTable::onAddMeanSpectrum, true);
  addEntry("Add 'Skyline Intensities'", ":/StorageObjects/Spectrum", &MzReportTable::onAddSkylineSpectrum, true);
  addEntry("Add 'Intensities from current spectra'", ":/StorageObjects/Spectrum", &MzReportTable::onAddSingleSpectra,
           anySpot);
  addMenu_->addSeparator();
  addEntry("Add 'Find Peaks' result", ":/StorageObjects/MzRange", &MzReportTable::onAddFindPeaksResult,
           !resultObjects(ResultKind::FindPeaks).empty());
  addEntry("Add 'Find Co-Localized m/z Values' result", ":/StorageObjects/MzRange",
           &MzReportTable::onAddCorrelationResult, !resultObjects(ResultKind::Correlation).empty());
  addEntry("Add 'Find Discriminating m/z Values' result", ":/StorageObjects/MzRange", &MzReportTable::onAddROCResult,
           !resultObjects(ResultKind::Roc).empty());
  addEntry("Add 'Hypothesis Test' result", ":/StorageObjects/MzRange", &MzReportTable::onAddHypothesisTestResult,
           !resultObjects(ResultKind::HypothesisTest).empty());
  addMenu_->addSeparator();
  addEntry("Add 'Component Analysis' result", ":/StorageObjects/ComponentAnalysis",
           &MzReportTable::onAddComponentAnalyses, !storage_->getComponentAnalyses().empty());
}

tavri::ms::StorageObjectPtrList MzReportTable::resultObjects(ResultKind kind) const {
  tavri::ms::StorageObjectPtrList objects;
  if (!storage_) return objects;
  for (auto& range : storage_->getMzRanges()) {
    const std::string& type = range->getType();
    bool matches = false;
    switch (kind) {
      case ResultKind::FindPeaks:
        // Peak finding and discrimination results have the same type name, and only the data
        // description tells them apart: "AUC" makes the object a Roc result, anything else a
        // FindPeaks result. Both conditions must stay opposite, or an object would be offered
        // twice or not at all.
        matches = type == "ThresholdMzRange" && range->getMetaValue("DataDescription") != "AUC";
        break;
      case ResultKind::Roc:
        matches = type == "ThresholdMzRange" && range->getMetaValue("DataDescription") == "AUC";
        break;
      case ResultKind::Correlation:
        matches = type == "CorrelationMzRange";
        break;
      case ResultKind::HypothesisTest:
        matches = type == "HypothesisTestMzRange";
        break;
    }
    if (matches) objects.push_back(std::move(range));
  }
  return objects;
}

// popup returns at once and the chosen entry arrives later through its triggered signal. The menu
// opens at the button's upper left corner.
void MzReportTable::on_addButton_clicked() { addMenu_->popup(ui_->addButton->mapToGlobal(QPoint(0, 0))); }

void MzReportTable::updateWarning() { ui_->warningLabel->setVisible(model_->hasIncompatibleCells()); }

// Checks the chosen list before the model sees it: a list that is empty or too long is reported
// and the rows already shown stay. A null object passes the checks and reaches the model as a null
// range, which is how choosing no list takes effect.
void MzReportTable::onMzRangeChanged(tavri::ms::StorageObjectPtr obj) {
  const auto mzRange = std::dynamic_pointer_cast<tavri::ms::MzRange>(obj);
  ui_->addButton->setEnabled(obj != nullptr);
  ui_->removeButton->setEnabled(obj != nullptr);
  ui_->exportButton->setEnabled(obj != nullptr);
  if (mzRange) {
    const auto count = mzRange->getIntervals().size();
    const QString error = count > kMzReportTableMaxIntervals ? tr("The provided m/z intervals should not exceed 2500")
                          : count == 0                       ? tr("The provided m/z intervals are emtpy")
                                                             : QString();
    if (!error.isEmpty()) {
      prompts().critical(this, tr("Error"), error, QMessageBox::Ok);
      return;
    }
  }
  try {
    model_->setMzRange(mzRange, intervalWidth_, displayPrecision_);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  // The interval columns exist only after setMzRange, so widths and hidden columns are set here
  // and not in the constructor. A view 202 pixels wide gets two columns of 100.
  const int half = (ui_->leftTableView->width() - 2) / 2;
  ui_->leftTableView->setColumnWidth(0, half);
  ui_->leftTableView->setColumnWidth(1, half);
  // The left view already shows these two columns.
  ui_->rightTableView->hideColumn(0);
  ui_->rightTableView->hideColumn(1);
  updateWarning();
}

// Offers the stored results of one kind and adds a column for every ticked quantity of every
// ticked object. The content type codes agree across the tables: 2 and 3 are the maximum and its
// m/z, 0 and 1 the minimum and its m/z, and 5 the value at the centroid.
void MzReportTable::addResultColumns(ResultKind kind) {
  // The tables are built once, on the first call, and hold the source texts; tr() runs for each
  // dialog, so the current language applies.
  static const std::vector<MzReportTableChoice> findPeaks{
      {QT_TR_NOOP("Highest frequency"), 2, true, 'g', 6},
      {QT_TR_NOOP("Most frequent m/z in interval"), 3, true, 'f', 3},
      {QT_TR_NOOP("Lowest frequency"), 0, false, 'g', 6},
      {QT_TR_NOOP("Least frequent m/z in interval"), 1, false, 'f', 3}};
  static const std::vector<MzReportTableChoice> correlation{
      {QT_TR_NOOP("Maximum correlation in interval"), 2, true, 'g', 6},
      {QT_TR_NOOP("m/z at maximum"), 3, true, 'f', 3},
      {QT_TR_NOOP("Minimum correlation in interval"), 0, false, 'g', 6},
      {QT_TR_NOOP("m/z at minimum"), 1, false, 'f', 3},
      {QT_TR_NOOP("Correlation at centroid"), 5, false, 'g', 6}};
  static const std::vector<MzReportTableChoice> roc{
      {QT_TR_NOOP("Maximum AUC in interval"), 2, true, 'g', 6},
      {QT_TR_NOOP("m/z at maximum"), 3, true, 'f', 3},
      {QT_TR_NOOP("Minimum AUC in interval"), 0, false, 'g', 6},
      {QT_TR_NOOP("m/z at minimum"), 1, false, 'f', 3},
      {QT_TR_NOOP("AUC at centroid"), 5, false, 'g', 6},
      {QT_TR_NOOP("Maximal discriminative power at centroid"), 8, false, 'g', 6}};
  static const std::vector<MzReportTableChoice> hypothesisTest{{QT_TR_NOOP("p-Value"), 7, true, 'g', 6},
                                                               {QT_TR_NOOP("Significance rating"), 6, true, 'f', 3}};
  const char* label = "";
  // Stays null until a case sets it. A new ResultKind needs a case here and in resultObjects,
  // otherwise the loop over the choices would dereference null.
  const std::vector<MzReportTableChoice>* choices = nullptr;
  switch (kind) {
    case ResultKind::FindPeaks:
      label = "'Find Peaks'";
      choices = &findPeaks;
      break;
    case ResultKind::Correlation:
      label = "'Find Co-Localized m/z values'";
      choices = &correlation;
      break;
    case ResultKind::Roc:
      label = "'Find discriminative m/z values'";
      choices = &roc;
      break;
    case ResultKind::HypothesisTest:
      label = "'Hypothesis Test'";
      choices = &hypothesisTest;
      break;
  }
  ObjectSelectionDialog dialog(label, this);
  dialog.setObjects(resultObjects(kind));
  // The dialog owns this widget. It is read again after the dialog closes, which works because the
  // dialog lives on the stack until the method returns.
  auto* columns = new StandardObjectColumnWidget(&dialog);
  for (const auto& choice : *choices) {
    columns->addChoice(tr(choice.text), choice.contentType, choice.checked, choice.format, choice.precision);
  }
  dialog.addColumnWidget(columns);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  for (const auto& object : dialog.getCheckedObjects()) {
    // Results of all four kinds are read through ThresholdMzRange; an object that is not one is
    // skipped without a message.
    const auto range = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(object);
    if (!range) continue;
    const std::vector<double> axis = mzReportTablePositions(range->getSamplePositions());
    const auto test = std::dynamic_pointer_cast<tavri::ms::HypothesisTestMzRange>(range);
    // A hypothesis test is asked through its own type, the other results through ThresholdMzRange.
    const std::vector<double> values = test ? test->getValues() : range->getValues();
    const QString name = mzReportTableName(*range);
    // Columns are grouped by object: two objects with three ticked quantities add six columns, the
    // first three for the first object.
    for (int k = 0; k < columns->choiceCount(); ++k) {
      const auto* choice = columns->choice(k);
      if (!choice->isChecked()) continue;
      model_->addColumn(new StorageObjectTableColumn(choice->text(), name, choice->getPrecision(), choice->getFormat(),
                                                     axis, values, model_->getIntervals(), choice->getContentType()));
    }
  }
  updateWarning();
}

void MzReportTable::onAddFindPeaksResult() { addResultColumns(ResultKind::FindPeaks); }
void MzReportTable::onAddCorrelationResult() { addResultColumns(ResultKind::Correlation); }
void MzReportTable::onAddROCResult() { addResultColumns(ResultKind::Roc); }
void MzReportTable::onAddHypothesisTestResult() { addResultColumns(ResultKind::HypothesisTest); }

void MzReportTable::onAddMeanSpectrum() { addMeanSpectrumColumns(false); }
void MzReportTable::onAddSkylineSpectrum() { addMeanSpectrumColumns(true); }

// Serves both the mean and the skyline entry. The flag only applies the dialog's preset; which
// columns are added depends on the boxes ticked when the dialog is accepted.
void MzReportTable::addMeanSpectrumColumns(bool skyline) {
  SelectMeanSpectrumDialog dialog(storage_, regions_, normalization_, viewAttributeSync_, this);
  if (skyline) dialog.setSkylinePreset();
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // The dialog returns object ids with their regions: the id leads to the spectrum, the region
  // supplies the first part of the column name. An id that does not lead to a mean spectrum is
  // skipped.
  for (const auto& [id, region] : dialog.getSelectedMeanSpectra()) {
    const auto spectrum = std::dynamic_pointer_cast<tavri::ms::MeanSpectrum>(storage_->getObject(id));
    if (!spectrum) continue;
    const std::vector<double> axis = mzReportTablePositions(spectrum->getMassAxis());
    const std::vector<double> intensities = spectrum->getIntensities();
    QString name = QString::fromStdString(region->getFullName()) + " - ";
    const std::string normalizationId = spectrum->getNormalizationId();
    const auto normalization =
        normalizationId.empty()
            ? nullptr
            : std::dynamic_pointer_cast<tavri::ms::Normalization>(storage_->getObject(normalizationId));
    name += normalization ? mzReportTableName(*normalization) : QString("No Normalization");
    // The extra series lies on the same axis as the intensities. It is filled only for content
    // type 9, which serves the standard deviation and the skyline alike: the intensities locate
    // the maximum and the extra series supplies the value there.
    const auto add = [&](const QString& header, int precision, char format, int contentType,
                         std::vector<double> extra) {
      model_->addColumn(new StorageObjectTableColumn(header, name, precision, format, axis, intensities,
                                                     model_->getIntervals(), contentType, std::move(extra)));
    };
    if (dialog.getIntensityCheckBox()->isChecked()) add(tr("Maximum intensity in interval"), 6, 'g', 2, {});
    if (dialog.getVarianceCheckBox()->isChecked()) {
      std::vector<double> deviations = spectrum->getVariances();
      // The spectrum stores variances, so a value of 4 becomes a deviation of 2. The loop works on
      // a local copy and leaves the stored spectrum alone.
      for (double& value : deviations) value = std::sqrt(value);
      add(tr("Standard deviation at maximum"), 6, 'g', 9, std::move(deviations));
    }
    if (dialog.getMzCheckBox()->isChecked()) add(tr("m/z at maximum"), 3, 'f', 3, {});
    if (dialog.getSkylineCheckBox()->isChecked())
      add(tr("Skyline intensity at maximum"), 6, 'g', 9, spectrum->getSkyline());
    if (dialog.getAucCheckBox()->isChecked()) add(tr("Area under curve"), 6, 'g', 4, {});
  }
  updateWarning();
}

void MzReportTable::onAddComponentAnalyses() {
  ComponentAnalysisColumnsDialog dialog(this);
  // Without storage the dialog opens with an empty list, and its Ok button stays disabled.
  dialog.setObjects(storage_ ? storage_->getComponentAnalyses() : std::vector<tavri::ms::ComponentAnalysisPtr>());
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  const auto analysis = dialog.getCurrentObject();
  if (!analysis) return;
  const std::vector<double> axis = mzReportTablePositions(analysis->getSamplePositions());
  // Rows are the positions on the axis and columns are the components.
  const tavri::ms::StorageMatrix loadings = analysis->getBaseVectors();
  const QString name = mzReportTableName(*analysis);
  for (const auto component : dialog.getSelectedComponents()) {
    // The components count from 0, so the valid ones lie below the number of columns; reading
    // beyond would leave the matrix.
    if (component >= loadings.size2()) continue;
    std::vector<double> values(loadings.size1());
    for (std::size_t bin = 0; bin < loadings.size1(); ++bin) values[bin] = loadings(bin, component);
    // The header counts from 1, so component 0 is shown as "Loading 1". Content type 2 makes the
    // cell the largest loading within the interval.
    model_->addColumn(new StorageObjectTableColumn(tr("Loading %0").replace("%0", QString::number(component + 1)), name,
                                                   6, 'g', axis, std::move(values), model_->getIntervals(), 2));
  }
  updateWarning();
}

void MzReportTable::onAddSingleSpectra() {
  if (!spectraGroup_) return;
  SelectSingleSpectrumDialog dialog(spectrumSpots_, this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // All spectra of the group share this axis, so it is read once for all chosen spots.
  const std::vector<double> axis = mzReportTablePositions(spectraGroup_->getGlobalMassAxis());
  const std::vector<double> factors = normalization_ ? normalization_->getValues() : std::vector<double>();
  for (const auto spot : dialog.getSelectedSpots()) {
    QString normalizationName = tr("No Normalization");
    double factor = 1.0;
    if (normalization_) {
      normalizationName = mzReportTableName(*normalization_);
      // The factors are indexed by spot number: 100 factors cover the spots 0 to 99. A spot beyond
      // them is reported and left out, and the remaining spots are still added.
      if (spot >= factors.size()) {
        prompts().critical(
            this, tr("Error"),
            tr("The normalization has no factor for spectrum %0.").replace("%0", QString::number(spot)),
            QMessageBox::Ok);
        continue;
      }
      factor = factors[spot];
    }
    const std::vector<float> spectrum = spectraGroup_->getSpectrum(spot);
    std::vector<double> values(spectrum.size());
    // The intensities are divided by the spot's factor, so 50 with a factor of 2 becomes 25;
    // without a normalization the factor stays 1 and the values are unchanged.
    for (std::size_t k = 0; k < spectrum.size(); ++k) values[k] = static_cast<double>(spectrum[k]) / factor;
    const QString name = QString("Spectrum: %0 - ").replace("%0", QString::number(spot)) + normalizationName;
    const auto add = [&](const QString& header, int precision, char format, int contentType) {
      model_->addColumn(new StorageObjectTableColumn(header, name, precision, format, axis, values,
                                                     model_->getIntervals(), contentType));
    };
    if (dialog.getIntensityCheckBox()->isChecked()) add(tr("Maximum intensity in interval"), 6, 'g', 2);
    if (dialog.getMzCheckBox()->isChecked()) add(tr("m/z at maximum"), 3, 'f', 3);
    if (dialog.getAucCheckBox()->isChecked()) add(tr("Area under curve"), 6, 'g', 4);
  }
}

// The set reduces many selected cells to their distinct columns. They are removed from the highest
// down, because removing column 3 first would turn column 5 into 4 and the next call would hit the
// wrong one. The proxy leaves columns in the model's order, so the view's numbers fit the model.
void MzReportTable::on_removeButton_clicked() {
  std::set<int> columns;
  for (const auto& index : ui_->rightTableView->selectionModel()->selectedIndexes()) columns.insert(index.column());
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) model_->removeColumn(*it, QModelIndex());
}

// Builds the header line and one line per row, with tabs between the cells. The loop covers every
// proxy column, also the two the right view hides, so the interval columns are part of the text.
QString MzReportTable::tableText() const {
  const auto* header = ui_->rightTableView->horizontalHeader();
  const int columns = proxy_->columnCount();
  std::vector<int> logical;
  for (int visual = 0; visual < columns; ++visual) logical.push_back(header->logicalIndex(visual));
  QString text;
  QStringList cells;
  for (const int column : logical) cells << proxy_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  text += cells.join("\t") + "\n";
  const QLocale here = locale();
  for (int row = 0; row < proxy_->rowCount(); ++row) {
    cells.clear();
    for (const int column : logical) {
      const QModelIndex index = proxy_->index(row, column);
      // displayText receives only a value and a locale, so the delegate must take over this cell's
      // format first. Swapping the two calls would format each cell like the one before it.
      delegate_->takeFormatOf(index);
      cells << delegate_->displayText(index.data(Qt::DisplayRole), here);
    }
    text += cells.join("\t") + "\n";
  }
  return text;
}

void MzReportTable::on_exportButton_clicked() {
  // Replaces the clipboard's contents; spreadsheets split such tab-separated lines into cells when
  // pasting.
  QApplication::clipboard()->setText(tableText(), QClipboard::Clipboard);
}
