/*
 * Connects the stack, tile and optional 3-D views with the model, through an item manager and a
 * crosshair manager it creates itself. Item changes flow outwards: the item manager's signals make
 * the connector hand the current item list to the views. User input flows back: clicks,
 * rectangles, polygons and switches in the views become changes to the active spot, the selected
 * regions, the region list, the m/z images or the item manager's settings. Handlers that work on
 * the model return early until setModel has supplied one. The largest spot extent, which limits
 * how far a click may miss, is cached per storage and registration.
 */
#include "src/ViewManager/SpatialViewModelConnector.h"

#include <QColor>
#include <QGuiApplication>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Common/distinctColor.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Common/prompts/Prompts.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/Managers/CrosshairManager.h"
#include "src/ViewManager/Managers/ItemManager.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

namespace {

// The views' signals carry no modifier keys, so the handlers ask the application for them while
// they run.
bool connectorModifierHeld(Qt::KeyboardModifier modifier) {
  return QGuiApplication::keyboardModifiers().testFlag(modifier);
}

// The outline lies within the rectangle: nothing of it is left outside. An empty outline is
// nowhere, so no rectangle holds it.
bool connectorOutlineInside(const tavri::ms::PolygonSet& outline, const tavri::ms::PolygonSet& rectangle) {
  if (outline.getPaths().empty()) return false;
  // The difference is the part of the outline that sticks out. A square from 2 to 8 on both axes
  // leaves nothing outside a rectangle from 0 to 10; one from 5 to 12 leaves a rest and is not
  // inside.
  return tavri::ms::clipPaths(outline.getPaths(), rectangle.getPaths(), ClipperLib::ctDifference).empty();
}

}  // namespace

// Both managers are children of the connector and are deleted with it. The stack and tile views
// are used at once and must not be null; the 3-D view may be.
SpatialViewModelConnector::SpatialViewModelConnector(StackView* stackView, TileView* tileView, View3D* view3D,
                                                     QObject* parent)
    : QObject(parent),
      stackView_(stackView),
      tileView_(tileView),
      view3D_(view3D),
      itemManager_(new ItemManager(this)),
      crosshairManager_(new CrosshairManager(this)) {
  using Self = SpatialViewModelConnector;
  connect(stackView_, &StackView::clicked, this, &Self::onClicked2d);
  connect(stackView_, &StackView::selectionRectSubmitted, this, &Self::onSelectionRectSubmitted);
  connect(stackView_, &StackView::drawPolygonFinished, this, &Self::onCreateNewRegionFromPolygon);
  // The casts give both pointers one type, which the braced list needs to be deduced.
  for (AbstractSpatialView* view : {static_cast<AbstractSpatialView*>(stackView_),
                                    static_cast<AbstractSpatialView*>(tileView_)}) {
    connect(view, &AbstractSpatialView::hotspotRemovalTriggered, this, &Self::onHotspotRemovalTriggered);
    connect(view, &AbstractSpatialView::hotspotRemovalClear, this, &Self::onHotspotRemovalClear);
    connect(view, &AbstractSpatialView::denoisingStateChanged, this, &Self::onDenoisingStateChanged);
  }
  connect(stackView_, &StackView::showRegionBorderChanged, this, &Self::onShowRegionBorderChanged);
  connect(tileView_, &TileView::showRegionBorderChanged, this, &Self::onShowRegionBorderChanged);
  connect(stackView_, &StackView::showRegionInnerChanged, this, &Self::onShowRegionInnerChanged);
  connect(tileView_, &TileView::showRegionInnerChanged, this, &Self::onShowRegionInnerChanged);
  connect(stackView_, &StackView::selectedRegionModel, this, &Self::onRegionModelSelectedFromView);
  connect(tileView_, &TileView::selectedRegionModel, this, &Self::onRegionModelSelectedFromView);
  connect(tileView_, &TileView::selectedMzModel, this, &Self::onMzImageModelSelectedFromView);
  connect(tileView_, &TileView::deleteKeyPressed, this, &Self::onMzImageModelRemovedByView);
  connectView3D();
  connect(itemManager_, &ItemManager::itemAdded, this, &Self::onChangedItems);
  connect(itemManager_, &ItemManager::itemOrderChanged, this, &Self::onChangedItems);
  connect(itemManager_, &ItemManager::itemRemoved, this, &Self::onChangedItems);
  connect(itemManager_, &ItemManager::itemBulkChangeEnd, this, &Self::onBulkChangeEnd);
  connect(itemManager_, &ItemManager::itemBulkChangeStart, this, &Self::onBulkChangeStart);
  connect(itemManager_, &ItemManager::currentMzItemChanged, tileView_, &TileView::onCurrentMzItemChanged);
}

SpatialViewModelConnector::~SpatialViewModelConnector() {
  // Cut here, while the members still exist: the storageChanged handler uses spotExtents_, which
  // is gone by the time QObject's destructor would disconnect.
  for (const auto& connection : modelConnections_) disconnect(connection);
}

void SpatialViewModelConnector::setModel(TavriLabModel* model) {
  // Without this, signals of the previous model would go on clearing the cache and switching the
  // 3-D state.
  for (const auto& connection : modelConnections_) disconnect(connection);
  modelConnections_.clear();
  forgetSpotExtents();
  model_ = model;
  itemManager_->setModel(model);
  crosshairManager_->setModel(model);
  stackView_->setCrosshairManager(crosshairManager_);
  // A null model has still been passed to both managers; only the connecting is skipped.
  if (!model) return;
  modelConnections_.push_back(
      connect(model, &TavriLabModel::registrationsChanged, this, &SpatialViewModelConnector::onRegistrationsChanged));
  // Not a slot of the connector's own: the kept thresholds belong to the project they came from.
  modelConnections_.push_back(
      connect(model, &TavriLabModel::storageChanged, this, [this] { forgetSpotExtents(); }));
}

void SpatialViewModelConnector::onChangedItems() {
  const auto& items = itemManager_->getItems();
  stackView_->setItems(items);
  tileView_->setItems(&items);
  setView3DItems();
}

void SpatialViewModelConnector::onBulkChangeStart() {
  stackView_->beginBulkChange();
  tileView_->beginBulkChange();
  beginView3DBulkChange();
}

void SpatialViewModelConnector::onBulkChangeEnd() {
  // The finished list is handed over while the views are still in their bulk change, so it is in
  // place when they end it.
  onChangedItems();
  stackView_->endBulkChange();
  tileView_->endBulkChange();
  endView3DBulkChange();
}

// A 2-D click is looked up in the initial registration, a 3-D click in the current one. Without an
// initial registration the active spot is cleared, whereas onClicked3d leaves it alone when it has
// no registration.
void SpatialViewModelConnector::onClicked2d(boost::numeric::ublas::vector<double> coords) {
  if (!model_) return;
  const auto& registration = model_->getInitialRegistration();
  if (!registration) {
    model_->setActiveSpot(tavri::ms::NO_SPOT);
    return;
  }
  pickAt(coords, *registration);
}

void SpatialViewModelConnector::onClicked3d(boost::numeric::ublas::vector<double> coords) {
  if (!model_ || !model_->getRegistration()) return;
  pickAt(coords, *model_->getRegistration());
}

// Gathers the spots a click can hit: those of the regions, the spectra group, the labels and the
// component analysis. model_ must be set, which the click handlers check before they call pickAt.
std::vector<std::uint64_t> SpatialViewModelConnector::collectCandidateSpots() const {
  std::vector<std::uint64_t> spots;
  const auto append = [&spots](const auto& list) { spots.insert(spots.end(), list.begin(), list.end()); };
  auto& regions = model_->getRegions();
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const RegionModel* region = regions.at(static_cast<int>(i));
    if (region->getRegion()) append(region->getSpots());
  }
  if (model_->getSpectraGroupModel().getSpectraGroup()) append(model_->getSpectraGroupModel().getSpotList());
  if (model_->getLabelsModel().getLabels()) append(model_->getLabelsModel().getSpots());
  append(model_->getComponentAnalysisModel().getSpotList());
  // The sources may share spots. Sorting and dropping repeats turns 7, 3, 7 into 3, 7, so each
  // spot is measured once, and the ascending order is what pickAt's rule for equal distances rests
  // on.
  std::sort(spots.begin(), spots.end());
  spots.erase(std::unique(spots.begin(), spots.end()), spots.end());
  return spots;
}

// Does two separate things with a click: it sets or clears the active spot, then, if region
// filling is on, looks for a region under the point. A click too far from every spot can therefore
// still select a region.
void SpatialViewModelConnector::pickAt(const Point& coords, const tavri::ms::Registration& registration) {
  if (coords.size() != 3) {
    model_->setActiveSpot(tavri::ms::NO_SPOT);
    return;
  }
  // The homogeneous point of the click: (x, y, z, 1).
  const double click[4] = {coords(0), coords(1), coords(2), 1.0};
  tavri::ms::Spot nearest = tavri::ms::NO_SPOT;
  double nearestDistance = std::numeric_limits<double>::infinity();
  for (const std::uint64_t spot : collectCandidateSpots()) {
    const auto position = registration.getCoordinate(spot);
    double squared = 0;
    // Compares at most four components and stops early for a shorter position. For position (3, 4,
    // 0, 1) and click (0, 0, 0, 1) the sum is 9 + 16 + 0 + 0 = 25, a distance of 5; equal last
    // components add nothing.
    for (std::size_t k = 0; k < 4 && k < position.size(); ++k) squared += (position(k) - click[k]) * (position(k) - click[k]);
    const double distance = std::sqrt(squared);
    // Ascending spots: a later one wins only when strictly nearer.
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = spot;
    }
  }
  const double threshold = getSpotExtentThreshold(registration);
  // A distance equal to the threshold still counts: with a threshold of 10, a spot at 10 is picked
  // and one at 10.5 clears the active spot. With no candidates, nearest is still NO_SPOT and the
  // active spot is cleared too.
  model_->setActiveSpot(nearest != tavri::ms::NO_SPOT && nearestDistance <= threshold ? nearest : tavri::ms::NO_SPOT);

  auto& regions = model_->getRegions();
  // Regions can be picked by their area only while that area is shown.
  if (!itemManager_->isShowRegionInner() || regions.isEmpty()) return;
  // Runs backwards, so where regions overlap the later one in the list wins. A click outside all
  // of them leaves the selection as it is, since the handler is not called with null from here.
  for (int i = static_cast<int>(regions.size()) - 1; i >= 0; --i) {
    const RegionModel* region = regions.at(i);
    if (region->getPolygons().contains(coords(0), coords(1))) {
      onRegionModelSelectedFromView(region);
      return;
    }
  }
}

// Returns the largest value getSpotSize gives for any spot of the root region: sizes (20, 30) and
// (25, 15) make 30. Without a storage it is 0, so only an exact hit passes. The walk covers every
// spot of the root, hence the cache.
double SpatialViewModelConnector::getSpotExtentThreshold(const tavri::ms::Registration& registration) {
  const std::shared_ptr<tavri::ms::IStorage> storage = model_ ? model_->getStorage() : nullptr;
  if (!storage) return 0;
  // The key holds an address and an index, not contents. A changed registration under the same
  // index, or a new storage at a reused address, would find the old value, so forgetSpotExtents
  // must run on such changes.
  const auto key = std::make_pair(static_cast<const tavri::ms::IStorage*>(storage.get()), registration.getIndex());
  if (const auto found = spotExtents_.find(key); found != spotExtents_.end()) return found->second;
  double threshold = 0;
  for (const std::uint64_t spot : storage->getRootRegion()->getSpots()) {
    for (const double extent : storage->getSpotSize(registration, spot)) threshold = std::max(threshold, extent);
  }
  spotExtents_[key] = threshold;
  return threshold;
}

void SpatialViewModelConnector::forgetSpotExtents() { spotExtents_.clear(); }

// A plain click replaces the selection, Ctrl toggles one region, and Shift makes the call do
// nothing. A null model means no region was hit: it clears the selection unless Ctrl is held. With
// A and B selected, Ctrl on A leaves B, while a plain click on A leaves nothing, because a region
// found in the selection is not added again.
void SpatialViewModelConnector::onRegionModelSelectedFromView(const TemporaryRegionModel* model) {
  if (!model_ || connectorModifierHeld(Qt::ShiftModifier)) return;
  auto& selected = model_->getSelectedRegions();
  const bool ctrl = connectorModifierHeld(Qt::ControlModifier);
  if (!model) {
    if (!ctrl) selected.clear();
    return;
  }
  // Taken first: the model may be one of the selection's own, deleted below.
  const std::shared_ptr<tavri::ms::AbstractRegion> region = model->getRegion();
  if (!region) return;
  bool found = false;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const auto shown = selected.at(static_cast<int>(i))->getRegion();
    // Compared by id, because the view's model and the selection's model can be different objects
    // for the same region.
    if (shown && shown->getId() == region->getId()) {
      selected.removeAt(static_cast<int>(i));
      found = true;
      break;
    }
  }
  if (!ctrl) selected.clear();
  if (!found) selected.add()->setRegion(region);
}

// Selects the regions whose outline lies wholly in the rectangle. Plain replaces the selection,
// Ctrl toggles, and Alt keeps only selected regions that are inside; Alt wins over Ctrl. With A
// and B selected and B and C inside, plain gives B and C, Ctrl gives A and C, Alt gives B.
void SpatialViewModelConnector::onSelectionRectSubmitted(double x1, double y1, double x2, double y2, double x3,
                                                         double y3, double x4, double y4) {
  if (!model_ || !model_->getStorage()) return;
  const auto storage = model_->getStorage();
  tavri::ms::PolygonSet rectangle;
  rectangle.addPolygon({{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});

  auto& selected = model_->getSelectedRegions();
  const bool ctrl = connectorModifierHeld(Qt::ControlModifier);
  const bool alt = connectorModifierHeld(Qt::AltModifier);
  // Must be paired with endBulkChange at the end, so no return belongs in between.
  selected.beginBulkChange();
  if (!ctrl && !alt) selected.clear();
  // The ids are noted before the changes below. In the Alt case the selection is cleared first,
  // and this set is then the only record of what was in it.
  std::set<std::string> current;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (const auto region = selected.at(static_cast<int>(i))->getRegion()) current.insert(region->getId());
  }

  std::vector<std::shared_ptr<tavri::ms::Region>> candidates = storage->getRegions();
  candidates.push_back(storage->getRootRegion());
  std::vector<std::shared_ptr<tavri::ms::Region>> inside;
  for (const auto& candidate : candidates) {
    if (candidate && connectorOutlineInside(candidate->getPolygons(), rectangle)) inside.push_back(candidate);
  }
  // Sorting by id makes the order in which regions join the selection independent of the order the
  // storage lists them in.
  std::sort(inside.begin(), inside.end(), [](const auto& a, const auto& b) { return a->getId() < b->getId(); });

  const auto removeShown = [&selected](const std::string& id) {
    for (std::size_t i = 0; i < selected.size(); ++i) {
      const auto shown = selected.at(static_cast<int>(i))->getRegion();
      if (shown && shown->getId() == id) {
        selected.removeAt(static_cast<int>(i));
        return;
      }
    }
  };
  if (alt) {
    selected.clear();
    for (const auto& region : inside) {
      if (current.count(region->getId()) != 0) selected.add()->setRegion(region);
    }
  } else {
    for (const auto& region : inside) {
      if (current.count(region->getId()) != 0) {
        removeShown(region->getId());
      } else {
        selected.add()->setRegion(region);
      }
    }
  }
  selected.endBulkChange();
}

// Turns a drawn outline into a sub-region: finds the spots inside it, asks for a parent and the
// details, cuts outline and spots to that parent, then creates the region and shows it. Nothing is
// created if no spot is inside or the dialog is not accepted.
void SpatialViewModelConnector::onCreateNewRegionFromPolygon(std::vector<boost::numeric::ublas::vector<double>> p) {
  if (!model_) return;
  const auto storage = model_->getStorage();
  const auto& registration = model_->getInitialRegistration();
  if (!storage || !registration) return;
  tavri::ms::PolygonSet::Polygon polygon;
  for (const auto& vertex : p) {
    if (vertex.size() < 2) continue;
    // Truncation goes towards zero: 12.9 becomes 12 and -3.7 becomes -3. The spot test and the new
    // region both use this truncated outline, so they agree.
    polygon.push_back({std::trunc(vertex(0)), std::trunc(vertex(1))});
  }
  tavri::ms::PolygonSet polygons;
  polygons.addPolygon(polygon);

  const auto root = storage->getRootRegion();
  std::vector<std::uint64_t> inside;
  for (const std::uint64_t spot : root->getSpots()) {
    const auto position = registration->getCoordinate(spot);
    if (polygons.contains(position(0), position(1))) inside.push_back(spot);
  }
  const tavri::ms::SpotList spots(std::move(inside));
  if (spots.empty()) {
    prompts().information(nullptr, tr("Empty Region"),
                             tr("The marked region is empty. A valid region must contain at least 1 spectrum."),
                             QMessageBox::Ok);
    return;
  }

  SaveStorageObjectDialog dialog(root, nullptr);
  dialog.setWindowTitle(tr("Save Polygon as Region"));
  dialog.setInfoText(tr("Enter a name for the new Region"));
  dialog.setNamePlaceholderText(tr("Enter a name"));
  // Only a region that overlaps the polygon can take it.
  dialog.setRegionFilter([&spots](const tavri::ms::StorageObjectPtr& object) {
    const auto region = std::dynamic_pointer_cast<tavri::ms::Region>(object);
    return !region || region->getSpots().intersection(spots).empty();
  });
  // The new region's mean spectrum is drawn in its colour: one the plot and the views do not show yet.
  std::vector<QColor> shown{QColor(QString::fromStdString(root->getColor()))};
  auto& regions = model_->getRegions();
  for (int i = 0; i < int(regions.size()); ++i) shown.push_back(regions.at(i)->getColor());
  auto& spectra = model_->getSpectra();
  for (int i = 0; i < int(spectra.size()); ++i) shown.push_back(spectra.at(i)->getColor());
  dialog.setColor(distinctColor(shown));
  if (prompts().exec(dialog) != QDialog::Accepted) return;

  const auto parent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
  if (!parent) return;
  // Outline and spots are both cut to the parent, so the new region does not reach beyond it. With
  // spots 4, 5, 6 drawn and 5, 6, 7 in the parent, it gets 5 and 6. The filter above rejects
  // parents for which nothing would be left.
  polygons.intersect(parent->getPolygons());
  const auto region = parent->createSubRegionWithPolygons(dialog.getName().toStdString(),
                                                          spots.intersection(parent->getSpots()), polygons);
  dialog.saveMetaInformation(region);
  region->setColor(dialog.getColor().name().toStdString());
  model_->getRegions().add()->setRegion(region);
}

void SpatialViewModelConnector::resetHotspots(bool useQuantiles) {
  if (!model_) return;
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  // The bulk change brackets the whole loop, so the list is told that the resets belong together.
  images.beginBulkChange();
  for (std::size_t i = 0; i < images.size(); ++i) images.at(static_cast<int>(i))->resetIntensityScaleInterval(useQuantiles);
  images.endBulkChange();
}

void SpatialViewModelConnector::onHotspotRemovalTriggered() { resetHotspots(true); }

void SpatialViewModelConnector::onHotspotRemovalClear() { resetHotspots(false); }

void SpatialViewModelConnector::onMzImageModelSelectedFromView(const MzImageModel* model) {
  if (!model_) return;
  // The view passes a const model, but setCurrent takes a non-const pointer. The model is not
  // modified here.
  model_->getSpectraGroupModel().getMzImageModels().setCurrent(const_cast<MzImageModel*>(model));
}

void SpatialViewModelConnector::onMzImageModelRemovedByView() {
  if (!model_) return;
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  if (ModelsBase* current = images.getCurrent()) images.remove(current);
  // The list is not left empty: when the last image goes, a new one is added and made current.
  if (images.isEmpty()) images.setCurrent(images.add());
}

// 3-D display needs both a registration and a 3-D view. The cached extents are dropped first,
// since they were measured with the registrations as they were before.
void SpatialViewModelConnector::onRegistrationsChanged(tavri::ms::RegistrationPtr reg) {
  forgetSpotExtents();
  const bool threeD = reg != nullptr && view3D_ != nullptr;
  itemManager_->setThreeDEnabled(threeD);
  // Setting the flag rebuilds nothing by itself, so the view is told to rebuild, and only after
  // the items have the new flag.
  if (threeD) rebuildView3DItems();
}

void SpatialViewModelConnector::onDenoisingStateChanged(QString state) { itemManager_->setDenoising(state); }

void SpatialViewModelConnector::onShowRegionBorderChanged(bool b) {
  itemManager_->setShowRegionBorder(b);
  warnWhenRegionsInvisible();
}

void SpatialViewModelConnector::onShowRegionInnerChanged(bool b) {
  itemManager_->setShowRegionInner(b);
  warnWhenRegionsInvisible();
}

// Runs after a switch has been stored in the item manager, so it judges the new state. One visible
// kind, border or filling, is enough to stay quiet.
void SpatialViewModelConnector::warnWhenRegionsInvisible() {
  if (itemManager_->isShowRegionBorder() || itemManager_->isShowRegionInner()) return;
  auto& notifications = NotificationManager::instance();
  // The previous warning is taken away first, so repeated switching does not pile up copies of the
  // same message.
  notifications.removeMessage(lastRegionWarning_);
  lastRegionWarning_ =
      notifications.postWarning(tr("You will not be able to see regions when filling and borders are disabled"), 6);
}

// The 3-D view's part of the wiring: it has no region-filling switch.
void SpatialViewModelConnector::connectView3D() {
  if (!view3D_) return;
  using Self = SpatialViewModelConnector;
  connect(view3D_, &View3D::hotspotRemovalTriggered, this, &Self::onHotspotRemovalTriggered);
  connect(view3D_, &View3D::hotspotRemovalClear, this, &Self::onHotspotRemovalClear);
  connect(view3D_, &View3D::denoisingStateChanged, this, &Self::onDenoisingStateChanged);
  connect(view3D_, &View3D::showRegionBorderChanged, this, &Self::onShowRegionBorderChanged);
  connect(view3D_, &View3D::selectedRegionModel, this, &Self::onRegionModelSelectedFromView);
  connect(view3D_, &View3D::clicked, this, &Self::onClicked3d);
}

// This and the two bulk helpers below do nothing without a 3-D view, so their callers need no
// check.
void SpatialViewModelConnector::setView3DItems() {
  if (view3D_) view3D_->setItems(itemManager_->getItems());
}

void SpatialViewModelConnector::beginView3DBulkChange() {
  if (view3D_) view3D_->beginBulkChange();
}

void SpatialViewModelConnector::endView3DBulkChange() {
  if (view3D_) view3D_->endBulkChange();
}

// Does not test view3D_ itself: the caller must know it is there, as onRegistrationsChanged does
// through threeD.
void SpatialViewModelConnector::rebuildView3DItems() { view3D_->rebuildItems(); }
