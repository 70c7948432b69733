#pragma once

#include <QMetaObject>

#include <vector>

#include "src/VtkExtensions/Plots/VtkPlotBase.h"

class ComponentAnalysisModel;
class QResizeEvent;
class vtkChartXY;

/// How much of the data each component of a principal component analysis explains: one bar
/// per component with its percentage of the summed variances and a line with markers for the
/// cumulative percentage. Hidden for an analysis without variances; neither zooms, pans nor
/// selects.
class VarianceBarPlot : public VtkPlotBase {
  Q_OBJECT

public:
  explicit VarianceBarPlot(QWidget* parent = nullptr);
  ~VarianceBarPlot() override;

  /// The model is not owned; follows its analysis and the plotter settings.
  void setModel(ComponentAnalysisModel* model);
  /// Whether the owner wants the bars; they show only for an analysis with variances.
  void setShown(bool shown);
  bool isShown() const { return shown_; }
  vtkChartXY& getBarChart() const;

public Q_SLOTS:
  void setLineWidth(int lineWidth) override;
  void onComponentAnalysisChanged();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void build(const std::vector<double>& variances);
  void labelTicks();

  vtkSmartPointer<vtkChartXY> barChart_;
  ComponentAnalysisModel* model_ = nullptr;
  std::vector<QMetaObject::Connection> connections_;
  bool shown_ = false;
  // The components the ticks stand for; 0 without bars.
  int components_ = 0;
};
