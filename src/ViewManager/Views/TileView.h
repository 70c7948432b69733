#pragma once

#include <QPointer>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"  // for the guarded item pointers
#include "src/ViewManager/Views/AbstractSpatialView.h"
#include "src/VtkExtensions/OutlineFrame.h"

class MzImageModel;
class QAction;
class TemporaryRegionModel;
class TileViewControlAction;
class vtkPicker;
class vtkScaleActor;

/// The "Tile View": every visible item side by side in a grid of equal tiles, one page of
/// columns × rows tiles at a time; all regions share one tile. Clicks and the arrow keys
/// choose an ion image, whose tile is framed.
class TileView : public AbstractSpatialView {
  Q_OBJECT
public:
  using ItemList = std::vector<std::unique_ptr<AbstractViewItem>>;
  /// Page (from 1) and slot (from 0, row by row from the top left) of a tile.
  using Tile = std::pair<size_t, size_t>;

  explicit TileView(QWidget* parent = nullptr);
  ~TileView() override;

  /// Follows the items of the list (not owned) and lays them out.
  void setItems(const ItemList* items);
  /// Ends the bulk change begun through `beginBulkChange` with one layout.
  void endBulkChange();

  /// Rows and columns that hold `tileCount` tiles on one page with about the window's aspect
  /// ratio; none when the aspect, the tile height or the resulting rows are 0.
  static std::optional<std::pair<size_t, size_t>> fitRowsAndColumns(size_t tileCount, double tileWidth,
                                                                    double tileHeight, double aspect);

  size_t getTileCount() const { return tileCount_; }
  size_t getPage() const { return page_; }
  /// The tile of an item at the last layout; none for items without one.
  std::optional<Tile> getTile(const AbstractViewItem* item) const;
  TileViewControlAction* getControlAction() const { return controlAction_; }
  /// The frame around the current ion image's tile.
  const OutlineFrame& getCurrentTileFrame() const { return currentTileFrame_; }

  /// "TileView": the camera and colour bar, "Scale", "Regions" and the paging state.
  void saveViewState(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) override;
  void restoreViewState(const tavri::ms::MetaInformation& info) override;

Q_SIGNALS:
  void selectedMzModel(const MzImageModel* model);
  /// Always null: a click beside every tile.
  void selectedRegionModel(const TemporaryRegionModel*);
  void deleteKeyPressed();
  void showRegionInnerChanged(bool b);
  void showRegionBorderChanged(bool b);

public Q_SLOTS:
  void onCurrentMzItemChanged(AbstractViewItem* item);
  void resetView();
  void onToggleScale(bool visible);
  void onTableLayoutChanged(size_t col, size_t row);
  void onPageChanged(size_t page);
  void onFitAllToScreen();
  void onItemChanged();
  void onKeyPress(vtkObject*);
  void onRightButtonPress(vtkObject*) override;
  void onRightButtonRelease(vtkObject*) override;
  void onLeftButtonPress(vtkObject*) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void layoutTiles();
  void frameCurrentItem();
  void selectTileAt(int offset);

  vtkSmartPointer<vtkPicker> picker_;
  vtkSmartPointer<vtkScaleActor> scaleBar_;
  OutlineFrame currentTileFrame_;
  QAction* scaleAction_ = nullptr;
  TileViewControlAction* controlAction_ = nullptr;
  size_t columns_ = 2;
  size_t rows_ = 2;
  size_t page_ = 1;
  size_t tileCount_ = 0;
  double tileWidth_ = 0;
  double tileHeight_ = 0;
  bool firstShow_ = true;
  const ItemList* items_ = nullptr;
  QPointer<AbstractViewItem> currentItem_;
  std::map<const AbstractViewItem*, Tile> tileOfItem_;
  std::map<Tile, QPointer<AbstractViewItem>> itemAtTile_;
};
