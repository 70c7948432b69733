#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>  // for the composed picture

class CorrelationTableModel;
class MySortProxy;
class MzImageModel;
class QComboBox;
class QShowEvent;
class QToolBar;
class SpectraGroupModel;
class vtkImageData;
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms
namespace Ui {
class MzCorrelationPlot;
}

/// The "m/z Correlation Plot" tab: two loaded m/z images against each other spot by spot, with
/// the line of best fit and its coefficient of determination, confidence ellipses for all spots
/// or per region, intensity histograms, region colours and the restriction to the shown regions;
/// a selection becomes a region or the active spot. It switches to a table of the pairwise
/// correlations of all loaded images in cluster order. Computes only while visible.
class MzCorrelationPlot : public QWidget {
  Q_OBJECT

public:
  explicit MzCorrelationPlot(QWidget* parent = nullptr);
  ~MzCorrelationPlot() override;

  /// Follows the spectra group model's images, its central model's regions and settings; null
  /// unbinds.
  void setModel(SpectraGroupModel* model);
  /// The group "MzCorrelationPlot" with the choices, switches and chart ranges, and a PNG
  /// picture of the plot in the bookmark.
  void saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  void restoreBookmark(tavri::ms::MetaInformation& info);

  /// The picture of the plot: the scatter above the two histograms side by side while they are
  /// shown, else the scatter alone; exactly width × height, RGB, rows from the bottom up.
  vtkSmartPointer<vtkImageData> composeImage(int width, int height);
  /// The correlations of every image of the x choice with every other, in cluster order.
  void computeCorrelationTable();
  /// The shown table as tab-separated text, put on the clipboard.
  void copyTableText();

public Q_SLOTS:
  void onIntensitiesChanged();
  void onPlotSettingsChanged(bool force);
  void onPlotSettingsChanged();
  void onMzImageModelAdded(int idx);
  void onMzImageModelDestroyed(QObject* model);
  void onBeginBulkChange();
  void onEndBulkChange();
  void onSpectraGroupChanged();
  void onRegionModelAdded(int idx);
  void onRegionSettingsChanged();
  void onRegionChanged();
  void onLeftMouseClick();
  void onMinimalIntervalWidthChanged();
  void on_actionReset_Zoom_triggered();
  void on_actionSave_screenshot_triggered();
  void on_actionCopy_to_clipboard_triggered();
  void on_actionShow_Histograms_toggled(bool);
  void on_actionShow_correlation_table_toggled(bool showTable);
  void on_actionEncode_marker_by_region_color_triggered(bool);
  void on_actionSave_as_Region_triggered();
  void on_actionOnly_use_visible_regions_triggered();
  void onModelPlotterLineWidthChanged(int width);
  void onModelFontSizeChanged(int size);

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool isUsable(const MzImageModel& model) const;
  QString labelOf(const MzImageModel& model) const;
  void addImageToChoices(MzImageModel* model);
  void removeImageFromChoices(QObject* model);
  void updateImageChoice(MzImageModel* model);
  /// `updateImageChoice` for a usable image with its label; `hidden` as a hidden plot does it,
  /// without plotting.
  void applyUsableChoice(MzImageModel* model, const QString& label, bool hidden);
  /// What a new usable image deferred while the plot was hidden, in the order it came.
  void catchUp();
  void updatePageState();
  bool hasSpectraGroup() const;
  bool isTableShown() const;
  void recomputeTableIfShown();
  /// The spots of the shown regions below the limit, ascending.
  std::vector<std::uint64_t> visibleSpots(std::size_t limit) const;
  /// The intensities of the shown regions' spots with "Only use visible regions", else all.
  std::vector<double> restrictToRegions(const MzImageModel& model) const;
  void rebuildSpotMaps();
  void updateLineOfBestFit(const std::vector<double>& x, const std::vector<double>& y);
  void updateSaveAsRegion();
  /// The spectra group's spots of the selected points, ascending, each once.
  std::vector<std::uint64_t> selectedSpots() const;
  MzImageModel* currentImage(const QComboBox& choice) const;

  std::unique_ptr<Ui::MzCorrelationPlot> ui_;
  SpectraGroupModel* model_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QComboBox* xChoice_ = nullptr;
  QComboBox* yChoice_ = nullptr;
  QComboBox* ellipseChoice_ = nullptr;
  MySortProxy* proxy_ = nullptr;
  std::unique_ptr<CorrelationTableModel> tableModel_;
  // Index: spot index (into the images' intensities), value: its row in the plotted data, or
  // −1; and the other way round.
  std::vector<std::int64_t> spotToPosition_;
  std::vector<std::uint64_t> positionToSpot_;
  bool bulk_ = false;
  // A hidden plot notes its new images' choices and page and applies them when anything reads
  // them: typing images with another view in front costs no combo box or page changes.
  struct PendingChoice {
    QPointer<MzImageModel> model;
    QString label;
  };
  std::vector<PendingChoice> pendingChoices_;
  bool pageStatePending_ = false;
};
