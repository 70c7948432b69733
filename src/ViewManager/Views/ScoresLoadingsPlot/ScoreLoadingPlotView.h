#pragma once

#include <QMetaObject>
#include <QWidget>

#include <memory>
#include <vector>

#include <vtkSmartPointer.h>  // for the rendered pictures

#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingMode.h"

class ComponentAnalysisModel;
class QComboBox;
class QToolBar;
class ScoreLoadingPlot;
class ScoreLoadingPlot3D;
class VarianceBarPlot;
class vtkImageData;
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms
namespace Ui {
class ScoreLoadingPlotView;
}

/// The "Scores && Loadings Plot" tab: the shown component analysis's scores or loadings of two
/// components in a chart or of three in a rotatable cloud, the explained variance of a PCA
/// below, and the tool bar that turns a selection into a region, loaded spectra, m/z intervals
/// or m/z images. Without an analysis it says how to get one.
class ScoreLoadingPlotView : public QWidget {
  Q_OBJECT

public:
  explicit ScoreLoadingPlotView(QWidget* parent = nullptr);
  ~ScoreLoadingPlotView() override;

  /// Called once: follows the model's analysis, the shown regions and the spectra group.
  void setModel(ComponentAnalysisModel* model);
  void setTurnRate(int degrees);
  ScoreLoadingMode getDisplayMode() const;
  /// With an analysis shown: the group "ScoresLoadingsPlot" with the choices, the chart's
  /// ranges and the cloud's camera, and a PNG picture of the plots in the bookmark.
  void saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  /// Nothing without an analysis or without the group.
  void restoreBookmark(tavri::ms::MetaInformation& info);
  /// The visible plot at that size, with the variance bars below it when they are shown.
  vtkSmartPointer<vtkImageData> renderImage(int width, int height);

  ScoreLoadingPlot* getScoreLoadingPlot() const;
  ScoreLoadingPlot3D* getScoreLoadingPlot3D() const;
  VarianceBarPlot* getVarianceBarPlot() const;
  QToolBar* getToolBar() const { return toolBar_; }

public Q_SLOTS:
  void updateToolbar();
  void onComponentAnalysisChanged();
  void onPlotSettingsChanged();
  void onRegionModelAdded(int idx);
  void onRegionModelDestroyed(QObject* model);
  void onReginModelBeginBulkChange();
  void onReginModelEndBulkChange();
  void onSpectraGroupChanged();
  void onRegionSettingsChanged();
  void on_actionReset_Zoom_triggered();
  void on_actionSave_as_Region_triggered();
  void on_actionSave_as_MzRange_triggered();
  void on_actionCreate_m_z_Images_triggered();
  void on_actionShow_Variance_Plot_toggled(bool on);
  void on_actionCreate_Spectra_from_Selection_triggered();
  void on_actionSave_Screenshot_triggered();
  void on_actionCopy_to_Clipboard_triggered();
  void on_actionToggle_3D_plot_toggled(bool use3d);
  void on_actionRecord_Animation_triggered();
  void on_actionEncode_Scores_by_Regioncolor_toggled(bool on);

private:
  void removeAxisBoxes();

  std::unique_ptr<Ui::ScoreLoadingPlotView> ui_;
  QToolBar* toolBar_ = nullptr;
  QComboBox* displayModeBox_ = nullptr;
  QComboBox* ellipseBox_ = nullptr;
  std::vector<QComboBox*> axisBoxes_;
  std::vector<QAction*> axisBoxActions_;
  ComponentAnalysisModel* model_ = nullptr;
  std::vector<QMetaObject::Connection> connections_;
};
