/*
 * Combines the 2D plot, the 3D plot and the variance bars with a toolbar that controls them.
 * Changes of the analysis, the boxes or the region colouring end in onPlotSettingsChanged, which
 * reads the controls and fills both plots; updateToolbar then enables the actions that suit the
 * mode, the selection and the data. The three axis boxes exist only while an analysis is shown, so
 * several methods test for exactly three of them before they go on. The state can be written to a
 * bookmark and read back from it, together with an image.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlotView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QToolBar>

#include <vtkImageAppend.h>
#include <vtkImageData.h>

#include "Common/VtkImageFiles.h"
#include "Common/saveVtkScreenshot.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot3D.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/VarianceBarPlot.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "ui_ScoreLoadingPlotView.h"

namespace {

constexpr int scoreLoadingPlotViewMaxWidth = 1920;
constexpr int scoreLoadingPlotViewMaxHeight = 1080;
const char* const scoreLoadingPlotViewGroup = "ScoresLoadingsPlot";
const char* const scoreLoadingPlotViewCameraGroup = "3d-Plot";
// Keys in saved bookmarks, in the order x, y, z. A renamed key would not be found in bookmarks
// that already exist.
const char* const scoreLoadingPlotViewAxisKeys[] = {"1stComponent", "2ndComponent", "3rdComponent"};
const char* const scoreLoadingPlotViewAxisNames[] = {"xAxisBox", "yAxisBox", "zAxisBox"};

std::string scoreLoadingPlotViewFlag(bool on) {
  return on ? "true" : "false";
}

// Text that is not a decimal number gives 0, the first entry: "2" gives 2 and "abc" gives 0.
int scoreLoadingPlotViewIndex(const tavri::ms::MetaInformation& info, const char* key) {
  bool ok = false;
  const int value = QString::fromStdString(info.getValue(key)).toInt(&ok, 10);
  return ok ? value : 0;
}

}  // namespace

ScoreLoadingPlotView::ScoreLoadingPlotView(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ScoreLoadingPlotView>()) {
  // Also connects the slots named on_object_signal to the actions of the form, which is why no
  // connect call for them follows.
  ui_->setupUi(this);

  ellipseBox_ = new QComboBox(this);
  ellipseBox_->setObjectName(QStringLiteral("ellipseBox"));
  // The item data is the level handed to ScoreLoadingPlot, and it equals the item's position in
  // the box.
  ellipseBox_->addItem(tr("No error ellipse"), 0);
  ellipseBox_->addItem(tr("50% error ellipse"), 1);
  ellipseBox_->addItem(tr("95% error ellipse"), 2);
  ellipseBox_->addItem(tr("99% error ellipse"), 3);
  ellipseBox_->setToolTip(tr("Set confidence interval"));
  displayModeBox_ = new QComboBox(this);
  displayModeBox_->setObjectName(QStringLiteral("displayModeBox"));
  // The data are the values of SCORES and LOADINGS. The third mode has no entry; getDisplayMode
  // derives it from the region colour action.
  displayModeBox_->addItem(tr("Scores"), 0);
  displayModeBox_->addItem(tr("Loadings"), 1);
  displayModeBox_->setToolTip(tr("Plot the scores or loadings"));

  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(QSize(24, 24));
  ui_->verticalLayout->insertWidget(0, toolBar_);
  for (QAction* action : {ui_->actionReset_Zoom, ui_->actionSave_Screenshot, ui_->actionCopy_to_Clipboard}) {
    toolBar_->addAction(action);
  }
  toolBar_->addSeparator();
  for (QAction* action : {ui_->actionSave_as_Region, ui_->actionCreate_Spectra_from_Selection,
                          ui_->actionSave_as_MzRange, ui_->actionCreate_m_z_Images}) {
    toolBar_->addAction(action);
  }
  toolBar_->addSeparator();
  for (QAction* action : {ui_->actionShow_Variance_Plot, ui_->actionToggle_3D_plot, ui_->actionRecord_Animation,
                          ui_->actionEncode_Scores_by_Regioncolor}) {
    toolBar_->addAction(action);
  }
  toolBar_->addSeparator();
  toolBar_->addWidget(ellipseBox_);
  toolBar_->addSeparator();
  toolBar_->addWidget(displayModeBox_);

  ui_->actionToggle_3D_plot->setChecked(false);
  // Called by hand because setChecked emits nothing when the state does not change. It uses
  // ellipseBox_ and toolBar_, so both must exist by now.
  on_actionToggle_3D_plot_toggled(false);
  connect(ui_->scoreLoadingPlot, &ScoreLoadingPlot::selectionChanged, this, &ScoreLoadingPlotView::updateToolbar);
  // Connected after the items are in: the first item added to an empty box already changes its
  // index.
  for (QComboBox* box : {ellipseBox_, displayModeBox_}) {
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &ScoreLoadingPlotView::onPlotSettingsChanged);
  }
  updateToolbar();
}

ScoreLoadingPlotView::~ScoreLoadingPlotView() = default;

ScoreLoadingPlot* ScoreLoadingPlotView::getScoreLoadingPlot() const {
  return ui_->scoreLoadingPlot;
}

ScoreLoadingPlot3D* ScoreLoadingPlotView::getScoreLoadingPlot3D() const {
  return ui_->scoreLoadingPlot3D;
}

VarianceBarPlot* ScoreLoadingPlotView::getVarianceBarPlot() const {
  return ui_->varianceBarPlot;
}

void ScoreLoadingPlotView::setModel(ComponentAnalysisModel* model) {
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  model_ = model;
  // The plots must connect to the model before this view does. Qt calls slots in the order of
  // connection, so on a new analysis the plots clear themselves first and the view then fills
  // them; the other way round they would end up empty.
  ui_->scoreLoadingPlot->setModel(model);
  ui_->scoreLoadingPlot3D->setModel(model);
  ui_->varianceBarPlot->setModel(model);
  if (model_) {
    connections_.push_back(connect(model_, &ComponentAnalysisModel::componentAnalysisChanged, this,
                                   &ScoreLoadingPlotView::onComponentAnalysisChanged));
    TavriLabModel* application = model_->getModel();
    ModelList<RegionModel>& regions = application->getRegions();
    connections_.push_back(connect(&regions, &ModelListBase::added, this, &ScoreLoadingPlotView::onRegionModelAdded));
    connections_.push_back(connect(&regions, &ModelListBase::beginBulkChangeSignal, this,
                                   &ScoreLoadingPlotView::onReginModelBeginBulkChange));
    connections_.push_back(connect(&regions, &ModelListBase::endBulkChangeSignal, this,
                                   &ScoreLoadingPlotView::onReginModelEndBulkChange));
    connections_.push_back(connect(&application->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
                                   &ScoreLoadingPlotView::onSpectraGroupChanged));
    // The added signal covers regions that come later; those already in the list are connected
    // here.
    for (std::size_t i = 0; i < regions.size(); ++i) onRegionModelAdded(static_cast<int>(i));
  }
  onComponentAnalysisChanged();
  updateToolbar();
}

void ScoreLoadingPlotView::setTurnRate(int degrees) {
  ui_->scoreLoadingPlot3D->setTurnRate(degrees);
}

// Region colouring counts only together with scores. With loadings shown the action may stay
// checked and has no effect.
ScoreLoadingMode ScoreLoadingPlotView::getDisplayMode() const {
  const int mode = displayModeBox_->currentData().toInt();
  if (mode == SCORES && ui_->actionEncode_Scores_by_Regioncolor->isChecked()) return SCORES_BY_REGION;
  return mode == LOADINGS ? LOADINGS : SCORES;
}

// The actions leave the toolbar before the boxes they hold are deleted. Emptying both lists makes
// the tests for three boxes fail until new ones are built.
void ScoreLoadingPlotView::removeAxisBoxes() {
  for (QAction* action : axisBoxActions_) toolBar_->removeAction(action);
  for (QComboBox* box : axisBoxes_) delete box;
  axisBoxActions_.clear();
  axisBoxes_.clear();
}

// The boxes are rebuilt because the number of components can change with the analysis. This also
// sets the axes back to the first three components.
void ScoreLoadingPlotView::onComponentAnalysisChanged() {
  removeAxisBoxes();
  const bool shown = model_ && model_->getComponentAnalysis();
  ui_->stackedWidget->setCurrentWidget(shown ? ui_->page : ui_->page_2);
  if (shown) {
    const int components = static_cast<int>(model_->getComponentCount());
    for (int axis = 0; axis < 3; ++axis) {
      auto* box = new QComboBox(this);
      box->setObjectName(QString::fromLatin1(scoreLoadingPlotViewAxisNames[axis]));
      for (int c = 0; c < components; ++c) box->addItem(QString::number(c + 1), c);
      box->setToolTip(tr("Set component as axis"));
      // With two components the third box shows nothing, and onPlotSettingsChanged reads that as
      // component 0.
      box->setCurrentIndex(axis < components ? axis : -1);
      axisBoxes_.push_back(box);
    }
    axisBoxes_[2]->setEnabled(ui_->actionToggle_3D_plot->isChecked());
    // Connecting after the boxes are filled avoids a redraw per box; the single call below draws
    // once.
    for (QComboBox* box : axisBoxes_) {
      connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &ScoreLoadingPlotView::onPlotSettingsChanged);
      axisBoxActions_.push_back(toolBar_->addWidget(box));
    }
    onPlotSettingsChanged();
  }
  updateToolbar();
}

// Fills both plots whichever is visible, so switching between 2D and 3D just swaps them and needs
// no redraw. Redrawing discards the selection of the 2D plot, hence the toolbar update at the end.
void ScoreLoadingPlotView::onPlotSettingsChanged() {
  if (!model_ || !model_->getComponentAnalysis() || axisBoxes_.size() != 3) return;
  const ScoreLoadingMode mode = getDisplayMode();
  // A box without a current item has no data, which converts to 0.
  const auto component = [](const QComboBox* box) { return static_cast<unsigned>(std::max(box->currentData().toInt(), 0)); };
  const unsigned x = component(axisBoxes_[0]);
  const unsigned y = component(axisBoxes_[1]);
  const unsigned z = component(axisBoxes_[2]);
  const int ellipse = ellipseBox_->currentData().toInt();
  ui_->scoreLoadingPlot3D->hide();
  ui_->scoreLoadingPlot->setComponents(x, y, mode, ellipse);
  ui_->scoreLoadingPlot3D->setComponents(x, y, z, mode);
  const bool use3d = ui_->actionToggle_3D_plot->isChecked();
  ui_->scoreLoadingPlot->setVisible(!use3d);
  ui_->scoreLoadingPlot3D->setVisible(use3d);
  ui_->varianceBarPlot->setShown(ui_->actionShow_Variance_Plot->isChecked());
  updateToolbar();
}

// May be called at any time, also without a model. Unchecking an action here runs its toggled
// slot, which calls this method again; the nested call finds the action unchecked, so the
// recursion stops.
void ScoreLoadingPlotView::updateToolbar() {
  if (!model_ || !model_->getComponentAnalysis()) {
    toolBar_->setEnabled(false);
    return;
  }
  toolBar_->setEnabled(true);
  const bool loadings = displayModeBox_->currentData().toInt() == LOADINGS;
  const bool use3d = ui_->actionToggle_3D_plot->isChecked();
  // The selection belongs to the 2D plot and survives while the 3D plot is shown, so the actions
  // that use it also test use3d.
  const bool empty = ui_->scoreLoadingPlot->isSelectionEmpty();
  // Creating spectra and m/z images needs a spectra group; saving a region or a range does not.
  const bool group = model_->getModel()->getSpectraGroupModel().getSpectraGroup() != nullptr;
  ui_->actionSave_as_Region->setEnabled(!loadings && !use3d && !empty);
  ui_->actionCreate_Spectra_from_Selection->setEnabled(!loadings && !use3d && !empty && group);
  ui_->actionEncode_Scores_by_Regioncolor->setEnabled(!loadings);
  ui_->actionSave_as_MzRange->setEnabled(loadings && !use3d && !empty);
  ui_->actionCreate_m_z_Images->setEnabled(loadings && !use3d && !empty && group);
  const bool variances = !model_->getLatent().empty();
  ui_->actionShow_Variance_Plot->setEnabled(variances);
  // Without variances the bar plot must not stay open, as the disabled action would give no way to
  // close it.
  if (!variances) ui_->actionShow_Variance_Plot->setChecked(false);
  const bool threeComponents = model_->getComponentCount() > 2;
  ui_->actionToggle_3D_plot->setEnabled(threeComponents);
  // The same for 3D: after a change to an analysis with two components the view returns to the 2D
  // plot.
  if (!threeComponents) ui_->actionToggle_3D_plot->setChecked(false);
}

void ScoreLoadingPlotView::on_actionToggle_3D_plot_toggled(bool use3d) {
  ui_->scoreLoadingPlot->setVisible(!use3d);
  ui_->scoreLoadingPlot3D->setVisible(use3d);
  ui_->actionRecord_Animation->setEnabled(use3d);
  ellipseBox_->setEnabled(!use3d);
  // The constructor calls this before there are axis boxes, and without an analysis there are none
  // either.
  if (axisBoxes_.size() == 3) axisBoxes_[2]->setEnabled(use3d);
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionShow_Variance_Plot_toggled(bool on) {
  ui_->varianceBarPlot->setShown(on);
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionEncode_Scores_by_Regioncolor_toggled(bool) {
  // The action changes what getDisplayMode returns, so the plots have to be drawn again.
  onPlotSettingsChanged();
}

void ScoreLoadingPlotView::on_actionReset_Zoom_triggered() {
  ui_->scoreLoadingPlot->resetZoom();
  ui_->scoreLoadingPlot3D->resetZoom();
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionSave_as_Region_triggered() {
  ui_->scoreLoadingPlot->saveSelectionAsRegion();
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionSave_as_MzRange_triggered() {
  ui_->scoreLoadingPlot->saveSelectionAsMzIntervals();
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionCreate_m_z_Images_triggered() {
  ui_->scoreLoadingPlot->createMzImagesFromSelection();
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionCreate_Spectra_from_Selection_triggered() {
  ui_->scoreLoadingPlot->createSpectraFromSelection();
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionRecord_Animation_triggered() {
  ui_->scoreLoadingPlot3D->onRecordAnimation();
}

// Expects the index of a region already in the list. Changes of its spots or colour and its
// removal then reach the plots.
void ScoreLoadingPlotView::onRegionModelAdded(int idx) {
  RegionModel* region = model_->getModel()->getRegions().at(idx);
  connect(region, &TemporaryRegionModel::regionChanged, this, &ScoreLoadingPlotView::onRegionSettingsChanged);
  connect(region, &TemporaryRegionModel::colorChanged, this, &ScoreLoadingPlotView::onRegionSettingsChanged);
  connect(region, &QObject::destroyed, this, &ScoreLoadingPlotView::onRegionModelDestroyed);
}

// The argument stays unused, because by the time destroyed is emitted the RegionModel part of the
// object is gone.
void ScoreLoadingPlotView::onRegionModelDestroyed(QObject*) {
  // A bulk removal refreshes once at its end.
  if (model_ && model_->getModel()->getRegions().isInBulkChange()) return;
  onPlotSettingsChanged();
  updateToolbar();
}

// During a bulk change nothing is drawn; onReginModelEndBulkChange catches up once. Outside the
// region mode the plots do not depend on the regions, so the toolbar update is enough.
void ScoreLoadingPlotView::onRegionSettingsChanged() {
  if (!model_ || model_->getModel()->getRegions().isInBulkChange()) return;
  if (getDisplayMode() == SCORES_BY_REGION) onPlotSettingsChanged();
  updateToolbar();
}

// Nothing to prepare: the slots above ask the list itself whether a bulk change is running.
void ScoreLoadingPlotView::onReginModelBeginBulkChange() {}

void ScoreLoadingPlotView::onReginModelEndBulkChange() {
  if (getDisplayMode() == SCORES_BY_REGION) onPlotSettingsChanged();
  updateToolbar();
}

// The group affects two of the actions and not the drawing.
void ScoreLoadingPlotView::onSpectraGroupChanged() {
  updateToolbar();
}

// Renders the plot shown at the moment, with the bars below it if they are switched on. Plot and
// bars get half the height each, rounded down, so a height of 101 gives 50 + 50 = 100 rows.
vtkSmartPointer<vtkImageData> ScoreLoadingPlotView::renderImage(int width, int height) {
  const bool use3d = ui_->actionToggle_3D_plot->isChecked();
  const auto plot = [&](int h) {
    return use3d ? ui_->scoreLoadingPlot3D->renderToImage(width, h) : ui_->scoreLoadingPlot->renderToImage(width, h);
  };
  if (!ui_->actionShow_Variance_Plot->isChecked()) return plot(height);
  const int half = height / 2;
  auto bars = ui_->varianceBarPlot->renderToImage(width, half);
  auto above = plot(half);
  // Rows run from the bottom up: the bars first put them below the plot.
  auto append = vtkSmartPointer<vtkImageAppend>::New();
  // Axis 1 is the vertical one, so the two images of equal width are stacked.
  append->SetAppendAxis(1);
  append->AddInputData(bars);
  append->AddInputData(above);
  append->Update();
  // The smart pointer keeps the image alive after the filter is gone at the end of the method.
  vtkSmartPointer<vtkImageData> image = append->GetOutput();
  return image;
}

void ScoreLoadingPlotView::on_actionSave_Screenshot_triggered() {
  // The drawing is handed over as a function of width and height, so the plots are rendered at the
  // size asked for and not scaled from the screen.
  saveVtkScreenshot(this, size(), QSize(scoreLoadingPlotViewMaxWidth, scoreLoadingPlotViewMaxHeight),
                    [this](int width, int height) { return renderImage(width, height); });
  updateToolbar();
}

void ScoreLoadingPlotView::on_actionCopy_to_Clipboard_triggered() {
  const auto image = renderImage(width(), height());
  QApplication::clipboard()->setImage(vtkImageToQImage(image), QClipboard::Clipboard);
  updateToolbar();
}

// Writes nothing without an analysis, which restoreBookmark recognises by the absent group. The 2D
// ranges and the 3D camera lie inside the view's group, so the two enterGroup calls need two
// leaveGroup calls to bring info back to the caller's level.
void ScoreLoadingPlotView::saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  if (axisBoxes_.size() != 3) return;
  info.enterGroup(scoreLoadingPlotViewGroup);
  for (int axis = 0; axis < 3; ++axis) {
    info.setValue(scoreLoadingPlotViewAxisKeys[axis], std::to_string(axisBoxes_[static_cast<std::size_t>(axis)]->currentIndex()));
  }
  info.setValue("VarianceEllipses", std::to_string(ellipseBox_->currentIndex()));
  info.setValue("DisplayMode", displayModeBox_->currentText().toStdString());
  info.setValue("ColorEncode", scoreLoadingPlotViewFlag(ui_->actionEncode_Scores_by_Regioncolor->isChecked()));
  info.setValue("BarPlotEnabled", scoreLoadingPlotViewFlag(ui_->actionShow_Variance_Plot->isChecked()));
  info.setValue("3DPlotEnabled", scoreLoadingPlotViewFlag(ui_->actionToggle_3D_plot->isChecked()));
  saveVtkImageToObject(renderImage(width(), height()), bookmark, QStringLiteral("png"));
  ui_->scoreLoadingPlot->saveState(info);
  info.enterGroup(scoreLoadingPlotViewCameraGroup);
  ui_->scoreLoadingPlot3D->saveCamera(info);
  info.leaveGroup();
  info.leaveGroup();
}

// The controls are set first, and a control that changes redraws or switches the plots through its
// slot. The axis ranges and the camera follow last, so that these redraws do not come after them.
void ScoreLoadingPlotView::restoreBookmark(tavri::ms::MetaInformation& info) {
  // A bookmark taken without an analysis holds nothing to restore.
  if (axisBoxes_.size() != 3 || !info.hasGroup(scoreLoadingPlotViewGroup)) return;
  info.enterGroup(scoreLoadingPlotViewGroup);
  for (int axis = 0; axis < 3; ++axis) {
    // An index beyond the box clears it: entry 4 in an analysis with three components selects
    // nothing and is drawn as component 0.
    axisBoxes_[static_cast<std::size_t>(axis)]->setCurrentIndex(
        scoreLoadingPlotViewIndex(info, scoreLoadingPlotViewAxisKeys[axis]));
  }
  ellipseBox_->setCurrentIndex(info.hasValue("VarianceEllipses") ? scoreLoadingPlotViewIndex(info, "VarianceEllipses") : 0);
  // A text that is not found gives -1 and leaves the box without a selection, which getDisplayMode
  // treats as scores.
  displayModeBox_->setCurrentIndex(displayModeBox_->findText(QString::fromStdString(info.getValue("DisplayMode")),
                                                             Qt::MatchExactly | Qt::MatchCaseSensitive));
  ui_->actionEncode_Scores_by_Regioncolor->setChecked(info.getValue("ColorEncode") == "true");
  ui_->actionShow_Variance_Plot->setChecked(info.getValue("BarPlotEnabled") == "true");
  // With fewer than three components this does not last: the toggled slot calls updateToolbar,
  // which unchecks the action again.
  ui_->actionToggle_3D_plot->setChecked(info.getValue("3DPlotEnabled") == "true");
  ui_->scoreLoadingPlot->restoreState(info);
  info.enterGroup(scoreLoadingPlotViewCameraGroup);
  ui_->scoreLoadingPlot3D->restoreViewState(info);
  info.leaveGroup();
  info.leaveGroup();
}
