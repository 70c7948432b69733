#pragma once

#include <QColor>

#include <memory>
#include <vector>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"
#include "tavri/ms/PolygonSet.h"  // for the outline's polygons

class QTimer;
class TemporaryRegionModel;
class vtkActor;
class vtkImageMapToColors;
class vtkLookupTable;
class vtkPolyData;
class vtkPolyDataMapper;

/// One region in the spatial views: its outline as closed lines, its inner area as a faint fill
/// in the region colour, and its outline on every registered section in the 3-D view. A
/// preview item (the selection being drawn) has an outline of double width, always opaque,
/// whose dashes move at every tick of its timer; it has no fill.
class RegionViewItem : public AbstractViewItem {
  Q_OBJECT

public:
  RegionViewItem(TemporaryRegionModel* region, bool threeDEnabled, bool preview, TavriLabModel* model,
                 QObject* parent = nullptr);
  ~RegionViewItem() override;

  int itemType() const override { return REGION; }
  void rebuild3D() override;
  void update() override;

  TemporaryRegionModel* getRegionModel() const { return region_; }
  bool isBorderVisible() const { return borderVisible_; }
  bool isInnerVisible() const { return innerVisible_; }
  bool isPreview() const { return preview_; }
  double getLineWidth() const { return lineWidth_; }
  /// The outline in the stack view; null before the first build.
  vtkSmartPointer<vtkActor> getOutlineActor() const { return stackOutline_; }
  /// The outline in the tile view; null before the first build.
  vtkSmartPointer<vtkActor> getTileOutlineActor() const { return tileOutline_; }
  vtkSmartPointer<vtkActor> getThreeDOutlineActor() const { return threeDOutline_; }
  /// Steps the dash of a preview every 100 ms; idle for other items.
  QTimer* getDashTimer() const { return dashTimer_.get(); }
  /// Entry 0 colours the pixels outside the region, entry 1 those inside.
  vtkLookupTable* getInnerLookupTable() const;

public Q_SLOTS:
  void setInnerVisible(bool b);
  void setBorderVisible(bool b);
  void setLineWidth(double lineWidth);
  void onRegionChanged();
  /// The colour is read from the model.
  void onColorChanged(QColor color);
  void onTransparencyChanged();
  void onVisibilityChanged(bool b);
  void onRequireUpdate();
  /// One step of the moving dash of a preview outline.
  void onTempTimerTimeout();

private:
  void build2D();
  void build3D();
  vtkSmartPointer<vtkActor> makeOutlineActor() const;
  void updateColors();
  void updateOutlineProperties();
  void showByFlags();
  void dashOutlines(int pattern);

  std::unique_ptr<QTimer> dashTimer_;
  TemporaryRegionModel* region_;
  vtkSmartPointer<vtkLookupTable> outlineTable_;
  vtkSmartPointer<vtkLookupTable> innerTable_;
  vtkSmartPointer<vtkActor> stackOutline_;
  vtkSmartPointer<vtkActor> tileOutline_;
  vtkSmartPointer<vtkActor> threeDOutline_;
  std::vector<vtkSmartPointer<vtkImageMapToColors>> colorMappers_;
  std::vector<vtkSmartPointer<vtkPolyDataMapper>> threeDMappers_;
  // The undashed 3-D outline, kept at the first dash of a build.
  vtkSmartPointer<vtkPolyData> threeDSolid_;
  std::vector<tavri::ms::PolygonSet::Polygon> outline_;
  bool innerVisible_ = false;
  bool borderVisible_ = true;
  bool preview_;
  unsigned dashStep_ = 0;
  double lineWidth_ = 2.0;
};
