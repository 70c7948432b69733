#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Importer/SourceIdMetaType.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/Region.h"

class QGraphicsScene;
class SequenceItem;
class ZoomableGraphicsView;

namespace Ui {
class SequenceView;
}

/// The sources of an import side by side on one plane, y up: tiled on a grid, moved and rotated
/// with the mouse, mirrored, zoomed and cropped to their measurement regions. Every arrangement
/// step ends as the source's world transform in the importer.
class SequenceView : public QWidget {
  Q_OBJECT

public:
  using RegionPtr = std::shared_ptr<tavri::ms::importer::Region>;
  using SourceId = tavri::ms::importer::SourceId;

  explicit SequenceView(QWidget* parent = nullptr);
  ~SequenceView() override;

  /// 0 for an id not shown.
  int getImageIndex(SourceId id) const;
  /// Some data set's shape collides with another item of the scene.
  bool hasIntersections() const;
  /// Checking the tile button tiles at once.
  void setTilingEnabled(bool enabled);

  /// The item of a shown source, null otherwise.
  SequenceItem* getItem(SourceId id) const;
  ZoomableGraphicsView* getGraphicsView() const;
  QGraphicsScene* getScene() const { return scene_; }

Q_SIGNALS:
  /// The scene's selection changed; a null id when nothing is selected.
  void sourceClicked(tavri::ms::importer::SourceId id);

public Q_SLOTS:
  void addSource(tavri::ms::importer::Importer* project, tavri::ms::importer::SourceId sourceId);
  void insertSource(std::size_t row, tavri::ms::importer::Importer* project, tavri::ms::importer::SourceId sourceId);
  void removeSource(tavri::ms::importer::SourceId id);
  void clear();
  void showRegion(tavri::ms::importer::SourceId id, RegionPtr region);
  void hideRegion(tavri::ms::importer::SourceId id, RegionPtr region);
  void ignoreRegionForShape(tavri::ms::importer::SourceId id, RegionPtr region, bool ignore);
  void setImageIndex(tavri::ms::importer::SourceId id, int index);
  void select(tavri::ms::importer::SourceId id);
  /// Crops every item, fits and deselects, then renders the arrangement at four times the
  /// view's scale; the matrix maps scene coordinates to the image's pixels.
  std::pair<QImage, tavri::ms::TransformMatrix> getGlobalImage();
  void setWorldTransform(tavri::ms::importer::SourceId id, QTransform transform);
  void resetZoom();
  void onSelectionChanged();
  void on_cropButton_toggled(bool checked);
  void on_zoomIn_clicked();
  void on_zoomOut_clicked();
  void on_fitInView_clicked();
  void on_tileButton_toggled(bool checked);
  void on_fliplrButton_clicked();
  void on_flipudButton_clicked();

private:
  void tile();
  void mirror(double sx, double sy);

  std::unique_ptr<Ui::SequenceView> ui_;
  QGraphicsScene* scene_;
  std::map<SourceId, SequenceItem*> itemsById_;
  std::vector<std::shared_ptr<SequenceItem>> rows_;
};
