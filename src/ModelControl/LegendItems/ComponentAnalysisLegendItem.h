#pragma once

#include <QColor>
#include <QPointer>

#include "src/ModelControl/LegendItems/LegendItem.h"

class ComponentAnalysisImageModel;
class SpectrumModel;

/// The row of one component: its image's colour map and transparency, and the colour of its
/// loading spectrum; image and spectrum are shown and hidden together.
class ComponentAnalysisLegendItem : public LegendItem {
  Q_OBJECT

public:
  ComponentAnalysisLegendItem(ComponentAnalysisImageModel* image, SpectrumModel* spectrum, QWidget* parent = nullptr);
  ~ComponentAnalysisLegendItem() override;

public Q_SLOTS:
  void onColorButtonClicked();
  void onSpectrumModelColorChanged(QColor color);
  void on_visibleButton_toggled(bool checked) override;

private:
  QPointer<ComponentAnalysisImageModel> image_;
  QPointer<SpectrumModel> spectrum_;
};
