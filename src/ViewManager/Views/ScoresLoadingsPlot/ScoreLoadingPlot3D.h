#pragma once

#include <QMetaObject>

#include "src/ViewManager/Views/ScoresLoadingsPlot/ScatterPlot3D.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingMode.h"

class ComponentAnalysisModel;

/// Three components of the shown component analysis as a 3-D cloud: the scores of its spots
/// (grey where no region colours them, in scores-by-region mode) or the loadings of its m/z
/// values.
class ScoreLoadingPlot3D : public ScatterPlot3D {
  Q_OBJECT

public:
  explicit ScoreLoadingPlot3D(QWidget* parent = nullptr);
  ~ScoreLoadingPlot3D() override;

  /// The model is not owned; null leaves the plot empty.
  void setModel(ComponentAnalysisModel* model);
  /// Nothing unless an analysis is shown and every index is below its component count.
  void setComponents(unsigned x, unsigned y, unsigned z, ScoreLoadingMode mode);

public Q_SLOTS:
  /// Empties the cloud and resets the camera until the next setComponents.
  void onComponentAnalysisChanged();

private:
  ComponentAnalysisModel* model_ = nullptr;
  QMetaObject::Connection analysisConnection_;
};
