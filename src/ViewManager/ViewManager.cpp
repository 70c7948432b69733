/*
 * Builds the pages of the tab widget in one pass and then passes signals and settings between the
 * model and those pages. The constructor makes the box plot; setup adds the other plots, the
 * spatial views with their colour bars, the tabs, and last the connector that takes the three
 * spatial views. A switch changed in one view goes straight to its peers, which take it over
 * without sending it on. A bookmark travels through the pages as one metadata record. vtkEnabled_
 * and null view pointers guard the slots that can run before setup or without OpenGL.
 */
#include "src/ViewManager/ViewManager.h"

#include <QMessageBox>
#include <QTabWidget>

#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <sstream>

#include "Common/prompts/Prompts.h"
#include "Common/tabBarStyleSheet.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Managers/ItemManager.h"
#include "src/ViewManager/SpatialViewModelConnector.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"
#include "src/ViewManager/Views/RocPlot/RocPlot.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlotView.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Registration.h"
#include "tavri/utils/Logger.h"
#include "ui_ViewManager.h"

namespace {

const tavri::utils::Logger viewManagerLog("ViewManager");

}  // namespace

// A name's position is its Tab value, so the enum and this list must change together. The names
// are stored in bookmarks under ActiveTab: once a name is changed here, a bookmark holding the old
// one no longer selects its tab.
const std::array<const char*, 7> ViewManager::tabBookmarkNames = {
    "StackViewTab",          "TileViewTab",           "View3DTab", "BoxPlotTab", "MzCorrelationPlotTab",
    "ScoresLoadingsPlotTab", "RocPlotTab"};

ViewManager::ViewManager(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ViewManager>()) {
  // The box plot exists from construction on, with or without VTK, and gets its model and its tab
  // in setup.
  boxPlot_ = new BoxplotWidget(this);
  boxPlot_->setObjectName(QString::fromLatin1(tabBookmarkNames.at(BOX_PLOT)));
  ui_->setupUi(this);
  // The tab widget exists once setupUi has run, so the style sheet cannot be set earlier.
  ui_->mainViewTabs->setStyleSheet(QString::fromLatin1(kTabBarStyleSheet));
}

// Defined here because the header only forward declares Ui::ViewManager, and unique_ptr needs the
// complete type to delete it.
ViewManager::~ViewManager() = default;

QTabWidget* ViewManager::getTabs() const { return ui_->mainViewTabs; }

QWidget* ViewManager::createPlotPlaceholder(Tab tab) {
  auto* plot = new QWidget(this);
  plot->setObjectName(QString::fromLatin1(tabBookmarkNames.at(tab)));
  return plot;
}

std::optional<std::string> ViewManager::reportGraphicsDriver() {
  vtkNew<vtkRenderWindow> window;
  window->SetSize(1, 1);
  window->SetOffScreenRendering(1);
  if (!window->SupportsOpenGL()) return std::nullopt;
  // The capability report reads from a live OpenGL context, which this render brings up.
  window->Render();
  const char* report = window->ReportCapabilities();
  return std::string(report ? report : "");
}

bool ViewManager::logGraphicsDriver() {
  const auto report = reportGraphicsDriver();
  if (!report) {
    prompts().warning(this, tr("Warning"),
                         tr("Could not create OpenGL context. Make sure your graphic card / driver supports at least "
                            "OpenGL 3.2.0"));
    return false;
  }
  std::istringstream lines(*report);
  for (std::string line; std::getline(lines, line, '\n');) {
    // Keeps lines such as "OpenGL vendor string: ..." and drops the rest of the report, which
    // includes the long extension list.
    if (line.find("string") != std::string::npos) viewManagerLog.info() << line;
  }
  return true;
}

// Makes a new bar at each call, because setColorbar ties a bar to one view's renderer and
// interactor. The bars share the model's one spectra group model.
vtkSlidableColorbar* ViewManager::createColorbar(TavriLabModel* model) {
  auto* colorbar = new vtkSlidableColorbar(this);
  colorbar->setSpectraGroupModel(&model->getSpectraGroupModel());
  return colorbar;
}

// Needs stackView_ and tileView_ to exist already, since their signals are connected here.
void ViewManager::createView3D(vtkSlidableColorbar* colorbar) {
  view3D_ = new View3D(this);
  view3D_->setColorbar(colorbar);
  for (AbstractSpatialView* view : {static_cast<AbstractSpatialView*>(stackView_),
                                    static_cast<AbstractSpatialView*>(tileView_)}) {
    // Connected in both directions without an endless echo: the receiving slot blocks its combo
    // box while it sets the level, so nothing is emitted back.
    connect(view3D_, &View3D::denoisingStateChanged, view, &AbstractSpatialView::onDenoisingStateChanged);
    connect(view, &AbstractSpatialView::denoisingStateChanged, view3D_, &View3D::onDenoisingStateChanged);
  }
  connect(view3D_, &View3D::showRegionBorderChanged, stackView_, &StackView::onRegionBorderChanged);
  connect(view3D_, &View3D::showRegionBorderChanged, tileView_, &TileView::onRegionBorderChanged);
  connect(stackView_, &StackView::showRegionBorderChanged, view3D_, &View3D::onRegionBorderChanged);
  connect(tileView_, &TileView::showRegionBorderChanged, view3D_, &View3D::onRegionBorderChanged);
}

void ViewManager::setup(TavriLabModel* model, bool disableVtk) {
  boxplotModel_ = new BoxplotModel(model, 0.0, 0.99, this);
  boxPlot_->setModel(model, boxplotModel_);
  if (disableVtk) vtkEnabled_ = false;
  // Only where views will be drawn: without a graphics driver the report itself cannot render.
  if (vtkEnabled_ && !logGraphicsDriver()) vtkEnabled_ = false;
  // The early return also skips the bookmark and registration connections further down, so those
  // signals reach no slot here. Qt appends a tab whose index lies beyond the last one, so BOX_PLOT
  // need not be the index the box plot ends up with.
  if (!vtkEnabled_) {
    ui_->mainViewTabs->insertTab(BOX_PLOT, boxPlot_, tr("Intensity Box Plot"));
    return;
  }

  rocPlot_ = new RocPlot(this);
  rocPlot_->setObjectName(QString::fromLatin1(tabBookmarkNames.at(ROC_PLOT)));
  rocPlot_->setModel(model);
  scoreLoadingPlot_ = new ScoreLoadingPlotView(this);
  scoreLoadingPlot_->setObjectName(QString::fromLatin1(tabBookmarkNames.at(SCORES_LOADINGS_PLOT)));
  scoreLoadingPlot_->setModel(&model->getComponentAnalysisModel());
  mzCorrelationPlot_ = new MzCorrelationPlot(this);
  mzCorrelationPlot_->setObjectName(QString::fromLatin1(tabBookmarkNames.at(MZ_CORRELATION_PLOT)));
  mzCorrelationPlot_->setModel(&model->getSpectraGroupModel());

  vtkSlidableColorbar* stackColorbar = createColorbar(model);
  // The slot tests view3D_, so a registration announced before that view exists is ignored.
  connect(model, &TavriLabModel::registrationsChanged, this, &ViewManager::onRegistrationsChanged);

  stackView_ = new StackView(this);
  tileView_ = new TileView(this);
  stackView_->setColorbar(stackColorbar);
  // Each view is connected to its peers directly. A receiving view does not pass the change on, so
  // a chain from stack to tile to 3-D would stop at the tile view.
  connect(stackView_, &StackView::denoisingStateChanged, tileView_, &TileView::onDenoisingStateChanged);
  connect(stackView_, &StackView::showRegionBorderChanged, tileView_, &TileView::onRegionBorderChanged);
  connect(stackView_, &StackView::showRegionInnerChanged, tileView_, &TileView::onRegionInnerChanged);

  tileView_->setColorbar(createColorbar(model));
  connect(tileView_, &TileView::denoisingStateChanged, stackView_, &StackView::onDenoisingStateChanged);
  connect(tileView_, &TileView::showRegionBorderChanged, stackView_, &StackView::onRegionBorderChanged);
  connect(tileView_, &TileView::showRegionInnerChanged, stackView_, &StackView::onRegionInnerChanged);

  createView3D(createColorbar(model));

  // The order of these calls must follow the Tab enum: its values serve as tab indexes for
  // enabling the 3-D tab and for looking up bookmark names.
  ui_->mainViewTabs->addTab(stackView_, tr("Stack View"));
  ui_->mainViewTabs->addTab(tileView_, tr("Tile View"));
  ui_->mainViewTabs->addTab(view3D_, tr("3D View"));
  ui_->mainViewTabs->addTab(boxPlot_, tr("Intensity Box Plot"));
  ui_->mainViewTabs->addTab(mzCorrelationPlot_, tr("m/z Correlation Plot"));
  ui_->mainViewTabs->addTab(scoreLoadingPlot_, tr("Scores && Loadings Plot"));
  ui_->mainViewTabs->addTab(rocPlot_, tr("ROC Plot"));
  // Stays off until onRegistrationsChanged delivers a registration.
  ui_->mainViewTabs->setTabEnabled(VIEW_3D, false);

  connect(model, &TavriLabModel::bookmarkCreated, this, &ViewManager::saveToBookmark);
  connect(model, &TavriLabModel::bookmarkRestored, this, &ViewManager::restoreBookmark);

  // Created after the three views because it takes their pointers; the model is handed over once
  // all connections above are in place.
  connector_ = new SpatialViewModelConnector(stackView_, tileView_, view3D_, this);
  connector_->setModel(model);
}

void ViewManager::setBackgroundColors(const QColor& upperColor, const QColor& lowerColor) {
  // vtkEnabled_ starts out true, so the pointer test is what covers a call before setup. Once
  // setup has finished, a set stackView_ means the other views are set too.
  if (!vtkEnabled_ || !stackView_) return;
  stackView_->setBackgroundColorGradient(upperColor, lowerColor);
  tileView_->setBackgroundColorGradient(upperColor, lowerColor);
  view3D_->setBackgroundColorGradient(upperColor, lowerColor);
}

void ViewManager::setTurnRate(int degrees) {
  if (!vtkEnabled_ || !stackView_) return;
  // The tile view keeps its own.
  stackView_->setTurnRate(degrees);
  view3D_->setTurnRate(degrees);
  scoreLoadingPlot_->setTurnRate(degrees);
}

void ViewManager::setRegionLineWidth(double width) {
  // The connector is the last object setup creates, so it is tested here instead of a view.
  if (!vtkEnabled_ || !connector_) return;
  connector_->getItemManager()->setLineWidth(width);
}

void ViewManager::onFileOpened() {
  if (!vtkEnabled_ || !tileView_) return;
  tileView_->resetCamera();
}

void ViewManager::onRegistrationsChanged(std::shared_ptr<tavri::ms::Registration> reg) {
  if (!vtkEnabled_ || !view3D_) return;
  // A null registration disables the tab. Saving and restoring bookmarks read this enabled state
  // to decide whether the 3-D view takes part.
  ui_->mainViewTabs->setTabEnabled(VIEW_3D, reg != nullptr);
  if (reg) view3D_->resetSlicingAndClipping();
}

void ViewManager::saveToBookmark(std::shared_ptr<tavri::ms::Bookmark> bookmark) {
  if (!vtkEnabled_ || !bookmark || !stackView_) return;
  viewManagerLog.info() << "Start Saving Bookmark";
  // Added to what the model and the other panes wrote before: the record is the bookmark's only one.
  tavri::ms::MetaInformation info = bookmark->getInfo();
  // Each page adds its entries to the same local record, which goes back into the bookmark in one
  // piece at the end.
  stackView_->saveViewState(*bookmark, info);
  viewManagerLog.info() << "StackView saved";
  tileView_->saveViewState(*bookmark, info);
  viewManagerLog.info() << "TileView saved";
  if (ui_->mainViewTabs->isTabEnabled(VIEW_3D)) {
    view3D_->saveViewState(*bookmark, info);
    viewManagerLog.info() << "3DView saved";
  }
  boxPlot_->saveToBookmark(*bookmark, info);
  viewManagerLog.info() << "BoxPlot saved";
  mzCorrelationPlot_->saveToBookmark(*bookmark, info);
  viewManagerLog.info() << "MzCorrelationPlot saved";
  rocPlot_->saveToBookmark(*bookmark, info);
  viewManagerLog.info() << "ROC-Plot saved saved";
  scoreLoadingPlot_->saveToBookmark(*bookmark, info);
  viewManagerLog.info() << "ScoresLoadingsPlot saved";
  info.enterGroup("Views");
  // The index is -1 when no tab is current; ActiveTab is then left unwritten.
  const int current = ui_->mainViewTabs->currentIndex();
  if (current >= 0 && current < static_cast<int>(tabBookmarkNames.size())) {
    info.setValue("ActiveTab", tabBookmarkNames.at(static_cast<std::size_t>(current)));
  }
  info.leaveGroup();
  // Until this call the entries exist only in the local record, so a return before it would lose
  // what the pages have added.
  bookmark->setInfo(info);
  viewManagerLog.info() << "Done Saving Bookmark";
}

void ViewManager::restoreBookmark(std::shared_ptr<tavri::ms::Bookmark> bookmark) {
  if (!vtkEnabled_ || !bookmark || !stackView_) return;
  tavri::ms::MetaInformation info = bookmark->getInfo();
  stackView_->restoreViewState(info);
  tileView_->restoreViewState(info);
  // The registration has to be announced before the bookmark is restored, otherwise the tab is
  // still disabled and the 3-D state is skipped.
  if (ui_->mainViewTabs->isTabEnabled(VIEW_3D)) view3D_->restoreViewState(info);
  boxPlot_->restoreBookmark(info, false);
  mzCorrelationPlot_->restoreBookmark(info);
  rocPlot_->restoreBookmark(info);
  scoreLoadingPlot_->restoreBookmark(info);
  info.enterGroup("Views");
  const std::string active = info.getValue("ActiveTab");
  // Matching by name rather than by a stored number keeps bookmarks valid if the tabs are
  // reordered. A name that matches none leaves the current tab as it is.
  for (std::size_t tab = 0; tab < tabBookmarkNames.size(); ++tab) {
    if (active == tabBookmarkNames[tab]) ui_->mainViewTabs->setCurrentIndex(static_cast<int>(tab));
  }
  info.leaveGroup();
}
