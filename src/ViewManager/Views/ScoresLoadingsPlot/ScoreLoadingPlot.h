#pragma once

#include <QMetaObject>

#include <cstddef>
#include <set>
#include <vector>

#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingMode.h"
#include "src/VtkExtensions/Plots/EllipsePlot.h"
#include "tavri/ms/MzRange.h"

class ComponentAnalysisModel;
class vtkTable;
namespace tavri::ms {
class MetaInformation;
}

/// Two components of the shown component analysis against each other: the scores of its spots
/// (split into one series per shown region in scores-by-region mode) or the loadings of its m/z
/// values, with confidence ellipses. The left button selects, the right button pans. One
/// selected score becomes the active spot, selected loadings the selected m/z range.
class ScoreLoadingPlot : public EllipsePlot {
  Q_OBJECT

public:
  explicit ScoreLoadingPlot(QWidget* parent = nullptr);
  ~ScoreLoadingPlot() override;

  /// The model is not owned; follows its analysis and the plotter settings.
  void setModel(ComponentAnalysisModel* model);
  /// Redraws; nothing is drawn without an analysis of at least two components.
  void setComponents(unsigned x, unsigned y, ScoreLoadingMode mode, int ellipseLevel);

  /// The score columns (positions in the analysis's spot list) of every selected score point.
  std::set<std::size_t> getSelectedRows() const;
  bool isSelectionEmpty() const;
  /// The selected loadings as m/z intervals of the interval width, overlapping ones split.
  tavri::ms::MzRange::Range getSelectedIntervals() const;

  void saveSelectionAsRegion();
  void saveSelectionAsMzIntervals();
  void createMzImagesFromSelection();
  void createSpectraFromSelection();

  /// The axis ranges, in the group "ScoreLoadingPlot".
  void saveState(tavri::ms::MetaInformation& info);
  /// A group without all four ranges resets the zoom instead.
  void restoreState(tavri::ms::MetaInformation& info);

Q_SIGNALS:
  void selectionChanged();

public Q_SLOTS:
  void setLineWidth(int lineWidth) override;
  void onLeftButtonRelease(vtkObject*);
  void onComponentAnalysisChanged();

private:
  void draw();
  void drawLoadings();
  void drawScores();
  void addPointSeries(vtkTable* table, const QColor& color);

  ComponentAnalysisModel* model_ = nullptr;
  std::vector<QMetaObject::Connection> connections_;
  ScoreLoadingMode mode_ = SCORES;
  int ellipseLevel_ = 0;
  unsigned x_ = 0;
  unsigned y_ = 0;
  // Per point series of the last scores drawing: table row to score column.
  std::vector<std::vector<std::size_t>> seriesMaps_;
  // Bumped by every change of the shown analysis: the spectra loading stops at one.
  unsigned analysisGeneration_ = 0;
};
