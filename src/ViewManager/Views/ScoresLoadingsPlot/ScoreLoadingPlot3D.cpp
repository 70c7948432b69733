/*
 * Copies three components of an analysis into the point cloud of the base class and, on request,
 * colours the points by region. A new model or analysis empties the cloud, and setComponents fills
 * it again. There the points have to be set before the colours, as setData paints the whole cloud
 * blue.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot3D.h"

#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/RegionScoreColumns.h"

ScoreLoadingPlot3D::ScoreLoadingPlot3D(QWidget* parent) : ScatterPlot3D(parent) {}

ScoreLoadingPlot3D::~ScoreLoadingPlot3D() = default;

// Disconnecting a connection that was never made does nothing, so the first call needs no check.
void ScoreLoadingPlot3D::setModel(ComponentAnalysisModel* model) {
  disconnect(analysisConnection_);
  model_ = model;
  if (model_) {
    analysisConnection_ = connect(model_, &ComponentAnalysisModel::componentAnalysisChanged, this,
                                  &ScoreLoadingPlot3D::onComponentAnalysisChanged);
  }
  onComponentAnalysisChanged();
}

void ScoreLoadingPlot3D::onComponentAnalysisChanged() {
  setData({}, {}, {});
  resetCamera();
}

void ScoreLoadingPlot3D::setComponents(unsigned x, unsigned y, unsigned z, ScoreLoadingMode mode) {
  if (!model_ || !model_->getComponentAnalysis()) return;
  const std::size_t components = model_->getComponentCount();
  if (x >= components || y >= components || z >= components) return;
  const bool scores = mode == SCORES || mode == SCORES_BY_REGION;
  // Scores have a row per component and a column per point, loadings the reverse; the count and
  // the reads below follow that.
  const auto& matrix = scores ? model_->getCoefficients() : model_->getBaseVectors();
  const std::size_t count = scores ? matrix.size2() : matrix.size1();
  if ((scores ? matrix.size1() : matrix.size2()) < components) return;
  std::vector<double> values[3];
  const unsigned chosen[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis) {
    values[axis].resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      values[axis][i] = scores ? matrix(chosen[axis], i) : matrix(i, chosen[axis]);
    }
  }
  setData(values[0], values[1], values[2]);
  if (mode == SCORES_BY_REGION) {
    // Starts grey and is overwritten region by region, so a spot in two regions gets the colour of
    // the later one. The size must equal the point count, or setColors ignores the list.
    std::vector<QColor> colors(count, QColor(150, 150, 150));
    const auto regions = RegionScoreColumns::of(model_->getModel()->getRegions(), model_->getSpotList());
    for (const RegionScoreColumns& region : regions) {
      for (const std::size_t column : region.columns) {
        if (column < count) colors[column] = region.color;
      }
    }
    setColors(colors);
  }
  const QStringList& names = model_->getComponentNames();
  for (int axis = 0; axis < 3; ++axis) {
    const int index = static_cast<int>(chosen[axis]);
    // A missing name clears the title, so none is left over from the previous choice.
    setAxisTitle(index < names.size() ? names[index] : QString(), axis);
  }
}
