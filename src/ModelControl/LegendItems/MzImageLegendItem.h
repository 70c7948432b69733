#pragma once

#include <QPointer>

#include "src/Model/MzImageModel.h"
#include "src/ModelControl/LegendItems/LegendItem.h"
#include "tavri/ms/Quantity.h"

class CentroidAndWidthWidget;

/// The row of one m/z image: its interval as centroid and width, its colour map and, in the
/// edit area, its transparency.
class MzImageLegendItem : public LegendItem {
  Q_OBJECT

public:
  explicit MzImageLegendItem(MzImageModel* model, QWidget* parent = nullptr);
  ~MzImageLegendItem() override;

  /// True when the data cover every interval, or there is none.
  bool showMzRanges(const MzImageModel::Range& ranges, bool notify);
  bool isEditing() const;

public Q_SLOTS:
  void onModelMzRangeChanged(MzImageModel::Range range);
  void onModelIntervalWidthChanged(tavri::ms::Quantity width);
  void onCentroidandWidthValueEdited();
  void on_removeButton_clicked() override;
  void on_visibleButton_toggled(bool checked) override;

private:
  QPointer<MzImageModel> model_;
  CentroidAndWidthWidget* centroidAndWidth_ = nullptr;
};
