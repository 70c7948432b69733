/*
 * Shows the visible view items as equal tiles, one page at a time. Changes of the items, the table
 * or the page end in `layoutTiles`, which takes out the old props, assigns pages and slots anew
 * and refills `tileOfItem_` and `itemAtTile_`; the frame and the arrow keys rely on these maps
 * until the next layout. Clicks and arrow keys do not move the frame themselves: they emit
 * `selectedMzModel`, and the frame follows once `onCurrentMzItemChanged` is called with the new
 * item.
 */
#include "src/ViewManager/Views/TileView.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QToolBar>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCommand.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Common/IconTheme.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/Views/TileViewControlAction.h"
#include "src/VtkExtensions/vtkScaleActor.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/MetaInformation.h"

namespace {

// `restoreViewState` compares with exactly "true", so these texts are part of the saved record.
const char* tileViewFlag(bool on) {
  return on ? "true" : "false";
}

}  // namespace

TileView::TileView(QWidget* parent) : AbstractSpatialView(parent) {
  // Picked by the props' bounds: the picker that reads back rendered prop ids never finds
  // translucent images, and every ion image has a transparent fill.
  picker_ = vtkSmartPointer<vtkPicker>::New();
  // With no tolerance the pick ray has to pass through a prop's bounds, so a click just beside a
  // tile counts as beside it.
  picker_->SetTolerance(0);
  interactor_->SetPicker(picker_);

  scaleAction_ = new QAction(IconTheme::icon(QStringLiteral(":/SpatialView/ScaleBar")), tr("Toggle Scale"), this);
  scaleAction_->setCheckable(true);
  scaleAction_->setChecked(true);
  regionBorderAction_ = new QAction(IconTheme::icon(QStringLiteral(":/Menus/RegionBorder")), tr("Toggle region border"), this);
  regionBorderAction_->setCheckable(true);
  regionBorderAction_->setChecked(true);
  regionFillingAction_ =
      new QAction(IconTheme::icon(QStringLiteral(":/Menus/RegionFilling")), tr("Toggle region filling"), this);
  regionFillingAction_->setCheckable(true);
  regionFillingAction_->setChecked(false);
  // Connected after the initial check states are set: `onToggleScale` uses `scaleBar_`, which is
  // still null at this point.
  connect(scaleAction_, &QAction::toggled, this, &TileView::onToggleScale);
  connect(regionBorderAction_, &QAction::toggled, this, &TileView::showRegionBorderChanged);
  connect(regionFillingAction_, &QAction::toggled, this, &TileView::showRegionInnerChanged);

  controlAction_ = new TileViewControlAction(this);
  connect(controlAction_, &TileViewControlAction::tableLayoutChanged, this, &TileView::onTableLayoutChanged);
  connect(controlAction_, &TileViewControlAction::pageChanged, this, &TileView::onPageChanged);
  connect(controlAction_, &TileViewControlAction::fitToScreen, this, &TileView::onFitAllToScreen);

  addActions({scaleAction_, regionBorderAction_, regionFillingAction_});
  fillToolbar({4, 8});
  toolbar_->addSeparator();
  toolbar_->addAction(controlAction_);

  scaleBar_ = vtkSmartPointer<vtkScaleActor>::New();
  scaleBar_->GetLegendTitleProperty()->SetColor(0.86, 0.86, 0.86);
  scaleBar_->GetLegendLabelProperty()->SetColor(0.86, 0.86, 0.86);
  scaleBar_->SetBottomOffset(32);

  // The slot is found by this text at run time, so a renamed `onKeyPress` would compile but no
  // longer be called.
  eventConnections_->Connect(interactionStyle_, vtkCommand::KeyPressEvent, this, SLOT(onKeyPress(vtkObject*)));
  // The arrow keys move between tiles here, not the camera.
  setRotationEnabled(false);
  setKeyboardNavigationEnabled(false);
}

TileView::~TileView() = default;

// The previous list and its items must still exist here, since their connections are cut first.
// That also makes a second call with the same list connect each item once, not twice. Items added
// to the list later are followed only after another call.
void TileView::setItems(const ItemList* items) {
  if (items_ != nullptr) {
    for (const auto& item : *items_) disconnect(item.get(), nullptr, this, nullptr);
  }
  items_ = items;
  if (items_ != nullptr) {
    for (const auto& item : *items_) {
      connect(item.get(), &AbstractViewItem::imageChanged, this, &TileView::onItemChanged);
      connect(item.get(), &AbstractViewItem::imagePropertiesChanged, this, &TileView::onUpdateView);
    }
  }
  onItemChanged();
}

// The flag has to fall first, or `onItemChanged` would return without a layout.
void TileView::endBulkChange() {
  bulkChange_ = false;
  onItemChanged();
}

// Solves columns * tileWidth / (rows * tileHeight) = aspect, with rows * columns = tileCount, for
// the rows and rounds them; the columns are rounded up so that every tile fits. Twelve tiles of 4
// by 3 in a 16:9 window give sqrt(12 * 4 / (3 * 16 / 9)) = 3 rows and (12 + 2) / 3 = 4 columns. No
// tiles give 0 rows and so no result.
std::optional<std::pair<size_t, size_t>> TileView::fitRowsAndColumns(size_t tileCount, double tileWidth,
                                                                     double tileHeight, double aspect) {
  if (aspect == 0 || tileHeight == 0) return std::nullopt;
  const auto rows = static_cast<size_t>(std::sqrt(tileCount * tileWidth / (tileHeight * aspect)) + 0.5);
  if (rows == 0) return std::nullopt;
  return std::pair{rows, (tileCount + rows - 1) / rows};
}

// The pointer serves only as a key and is not followed, so null simply has no tile.
std::optional<TileView::Tile> TileView::getTile(const AbstractViewItem* item) const {
  const auto found = tileOfItem_.find(item);
  if (found == tileOfItem_.end()) return std::nullopt;
  return found->second;
}

void TileView::layoutTiles() {
  // Starts below every real extent, so the first visible item replaces it; the widest and the
  // highest item then set the size of all tiles.
  tileWidth_ = std::numeric_limits<double>::lowest();
  tileHeight_ = std::numeric_limits<double>::lowest();
  // A missing list is laid out as an empty one, so the old props still leave the renderer.
  static const ItemList noItems;
  const ItemList& items = items_ != nullptr ? *items_ : noItems;
  for (const auto& item : items) {
    if (!item->isVisible()) continue;
    const auto bounds = item->getBounds(AbstractViewItem::TILE);
    tileWidth_ = std::max(tileWidth_, bounds[1] - bounds[0]);
    tileHeight_ = std::max(tileHeight_, bounds[3] - bounds[2]);
  }

  // The colour bar's widgets stay on: their representations come back with the colour bar below.
  // The tiles that stay keep their textures and buffers.
  const std::vector<vtkSmartPointer<vtkProp>> previous = takeProps();
  tileOfItem_.clear();
  itemAtTile_.clear();

  // From the last item on, so the last item opens page 1; the last region stands for all.
  const size_t perPage = columns_ * rows_;
  Tile next{1, 0};
  const AbstractViewItem* regionTileHolder = nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    AbstractViewItem* item = it->get();
    if (!item->isVisible() || item->getProps(AbstractViewItem::TILE).props.empty()) continue;
    // Only the visible region nearest the list's end takes a slot; the others find their place
    // through it below.
    if (dynamic_cast<RegionViewItem*>(item) != nullptr) {
      if (regionTileHolder != nullptr) continue;
      regionTileHolder = item;
    }
    tileOfItem_[item] = next;
    itemAtTile_[next] = item;
    // With 2 columns and 2 rows, five images fill slots 0 to 3 of page 1 from the last one
    // backwards, and the first of the list gets page 2, slot 0.
    if (++next.second == perPage) next = {next.first + 1, 0};
  }
  tileCount_ = tileOfItem_.size();

  for (const auto& item : items) {
    const bool region = dynamic_cast<RegionViewItem*>(item.get()) != nullptr;
    // Every region asks for the holder's tile, so they lie on top of each other. Without a holder
    // the lookup of null finds none.
    const auto tile = getTile(region ? regionTileHolder : item.get());
    if (!tile || tile->first != page_) continue;
    const size_t column = tile->second % columns_;
    const size_t row = tile->second / columns_;
    item->getProps(AbstractViewItem::TILE).addTo(renderer_);
    // World y grows upwards, so the top row gets the largest y. In a 2 by 2 table slot 0 lies at
    // (0, 2 * tileHeight_) and slot 3, column 1 and row 1, at (tileWidth_, tileHeight_).
    item->setPosition(column * tileWidth_, (rows_ - row) * tileHeight_, 0, AbstractViewItem::TILE);
  }

  // Needs the new maps and positions, so it follows the placing.
  frameCurrentItem();
  renderer_->AddActor(currentTileFrame_.getActor());
  scaleBar_->SetHasImage(tileCount_ != 0);
  renderer_->AddViewProp(scaleBar_);
  if (colorbar_ != nullptr) {
    colorbar_->setRenderer(renderer_);
    colorbar_->setInteractor(interactor_);
    colorbar_->updateLayout();
  }
  renderer_->AddActor2D(frameRateText_);
  releaseLeft(previous);
  controlAction_->setItemCount(tileCount_);
}

void TileView::frameCurrentItem() {
  const auto tile = getTile(currentItem_.data());
  if (currentItem_.isNull() || !tile || tile->first != page_ || !currentItem_->isVisible()) {
    currentTileFrame_.setVisible(false);
    return;
  }
  const auto bounds = currentItem_->getBounds(AbstractViewItem::TILE);
  currentTileFrame_.setBounds(bounds.data());
  currentTileFrame_.setVisible(true);
}

void TileView::onCurrentMzItemChanged(AbstractViewItem* item) {
  // Set before the page changes, so that a layout brought about by the new page already frames
  // this item.
  currentItem_ = item;
  const auto tile = getTile(item);
  if (tile && tile->first != page_) controlAction_->setPage(tile->first);
  frameCurrentItem();
  onUpdateView();
}

void TileView::resetView() {
  resetCamera();
}

void TileView::onToggleScale(bool visible) {
  scaleBar_->SetVisibility(visible);
  repaintRenderWidget();
}

void TileView::onTableLayoutChanged(size_t col, size_t row) {
  // At least 1 each: `layoutTiles` divides by the columns, and a page of 0 slots would never count
  // as full.
  columns_ = std::max<size_t>(col, 1);
  rows_ = std::max<size_t>(row, 1);
  layoutTiles();
  resetCamera();
}

// Unlike a new table, a new page keeps the camera, because the grid keeps its place and tile
// positions.
void TileView::onPageChanged(size_t page) {
  page_ = std::max<size_t>(page, 1);
  layoutTiles();
  repaintRenderWidget();
}

void TileView::onItemChanged() {
  if (bulkChange_) return;
  layoutTiles();
  repaintRenderWidget();
}

void TileView::onFitAllToScreen() {
  const int* size = renderWidget_->renderWindow()->GetSize();
  // A window without height has no aspect ratio to fit to.
  if (size[1] == 0) return;
  const auto fit = fitRowsAndColumns(tileCount_, tileWidth_, tileHeight_, double(size[0]) / double(size[1]));
  if (fit) controlAction_->setTableLayout(fit->first, fit->second);
}

void TileView::onKeyPress(vtkObject*) {
  const char* symbol = interactor_->GetKeySym();
  const std::string key = symbol != nullptr ? symbol : "";
  if (key == "Delete") {
    Q_EMIT deleteKeyPressed();
  } else if (key == "Up") {
    // One row is `columns_` slots, so a vertical move keeps the column, also across pages.
    selectTileAt(-static_cast<int>(columns_));
  } else if (key == "Down") {
    selectTileAt(static_cast<int>(columns_));
  } else if (key == "Left") {
    selectTileAt(-1);
  } else if (key == "Right") {
    selectTileAt(1);
  }
}

// The page follows when the model's new current image comes back.
void TileView::selectTileAt(int offset) {
  const auto tile = getTile(currentItem_.data());
  if (currentItem_.isNull() || !tile) return;
  // Signed, because a move up or left can give a slot below 0.
  const long long perPage = static_cast<long long>(columns_ * rows_);
  const long long slot = static_cast<long long>(tile->second) + offset;
  Tile target{tile->first, static_cast<size_t>(slot)};
  // No offset exceeds one page, so a single page step is enough. On 2 by 2 pages, Up from page 2,
  // slot 1 gives slot -1 and so page 1, slot 3; the same key on page 1 gives page 0, which the map
  // does not hold, and nothing happens.
  if (slot >= perPage) {
    target = {tile->first + 1, static_cast<size_t>(slot - perPage)};
  } else if (slot < 0) {
    target = {tile->first - 1, static_cast<size_t>(slot + perPage)};
  }
  const auto found = itemAtTile_.find(target);
  if (found == itemAtTile_.end()) return;
  // The regions' shared tile is no `MzViewItem`, so moving onto it selects nothing.
  if (auto* mz = dynamic_cast<MzViewItem*>(found->second.data())) Q_EMIT selectedMzModel(mz->getMzImageModel());
}

void TileView::onLeftButtonPress(vtkObject*) {
  const int* position = interactor_->GetEventPosition();
  picker_->Pick(position[0], position[1], 0, renderer_);
  // Hitting a region or a prop that belongs to no item emits nothing; only a miss clears the
  // region selection.
  if (vtkProp* prop = picker_->GetViewProp()) {
    if (items_ != nullptr) {
      const auto owner = std::find_if(items_->begin(), items_->end(),
                                      [prop](const auto& item) { return item->containsProp(prop); });
      if (owner != items_->end()) {
        if (auto* mz = dynamic_cast<MzViewItem*>(owner->get())) Q_EMIT selectedMzModel(mz->getMzImageModel());
      }
    }
  } else {
    Q_EMIT selectedRegionModel(nullptr);
  }
  repaintRenderWidget();
}

void TileView::onRightButtonPress(vtkObject*) {
  // The trackball style pans with the middle button, so Control and the right button move the
  // view.
  if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
    interactionStyle_->OnMiddleButtonDown();
  } else {
    // Spins about the viewing direction.
    interactor_->SetControlKey(1);
    interactionStyle_->OnLeftButtonDown();
  }
}

void TileView::onRightButtonRelease(vtkObject*) {
  // The press does not record which drag it began, so both are ended; the control key must be
  // reset, or the next left drag would spin too.
  interactor_->SetControlKey(0);
  interactionStyle_->OnLeftButtonUp();
  interactionStyle_->OnMiddleButtonUp();
}

void TileView::showEvent(QShowEvent* event) {
  // Later shows keep the camera as the user left it.
  if (firstShow_) {
    firstShow_ = false;
    resetCamera();
    repaintRenderWidget();
  }
  AbstractSpatialView::showEvent(event);
}

void TileView::saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  info.enterGroup("TileView");
  // Called inside the group, so the base's camera and colour bar entries are stored under
  // "TileView".
  AbstractSpatialView::saveViewState(bookmark, info);
  info.enterGroup("Scale");
  info.setValue("Enabled", tileViewFlag(scaleBar_->GetVisibility() != 0));
  info.leaveGroup();
  info.enterGroup("Regions");
  info.setValue("ShowBorder", tileViewFlag(regionBorderAction_->isChecked()));
  info.setValue("ShowInner", tileViewFlag(regionFillingAction_->isChecked()));
  info.leaveGroup();
  controlAction_->saveState(info);
  info.leaveGroup();
}

void TileView::restoreViewState(const tavri::ms::MetaInformation& info) {
  // Entering a group changes the object, so this works on a copy of the constant record.
  tavri::ms::MetaInformation record = info;
  record.enterGroup("TileView");
  controlAction_->restoreState(record);
  scaleAction_->setChecked(record.getValue("Scale/Enabled") == "true");
  // A record without this group leaves both switches as they are.
  if (record.hasGroup("Regions")) {
    regionBorderAction_->setChecked(record.getValue("Regions/ShowBorder") == "true");
    regionFillingAction_->setChecked(record.getValue("Regions/ShowInner") == "true");
  }
  // After the paging state, because `onTableLayoutChanged` resets the camera and would undo a
  // restored one.
  AbstractSpatialView::restoreViewState(record);
  record.leaveGroup();
}
