#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "tavri/ms/Bookmark.h"  // for BookmarkPtr in the slots
#include "tavri/ms/MzRange.h"   // for Range in the slots

class CentroidAndWidthWidget;
class DataRect;
class SaveStorageObjectDialog;
class QAction;
class QLabel;
class ItemGroup;
class PlotItem;
class Plotter;
class ScaledProxyItem;
class SelectionItem;
class Spectrum;
class SpectrumModel;
class TavriLabModel;
class MzImageModel;

namespace Ui {
class ModelConnectedPlotter;
}

/// The main window's spectrum view: spot, mean, skyline and loading spectra of the application
/// model as curves or gel rows, with the current m/z range and m/z image intervals.
class ModelConnectedPlotter : public QWidget {
  Q_OBJECT

public:
  explicit ModelConnectedPlotter(QWidget* parent = nullptr);
  ~ModelConnectedPlotter() override;

  /// Follows the model's spectra, regions, m/z range, m/z images and plot settings.
  void setModel(TavriLabModel* model);

  Plotter* getPlotter() const;
  CentroidAndWidthWidget* getCentroidAndWidthWidget() const { return centroidAndWidthWidget_; }
  /// Runs the dialog that names new m/z intervals; 1 when accepted. Tests answer it here.
  using SaveDialogRunner = std::function<int(SaveStorageObjectDialog&)>;
  void setSaveDialogRunner(SaveDialogRunner runner);
  /// The curve drawn for a spectrum model, or none.
  PlotItem* getCurveItem(QObject* spectrumModel) const;
  /// The gel band drawn for a spectrum model, or none.
  PlotItem* getGelItem(QObject* spectrumModel) const;
  /// The peak-list spectrum and the threshold and base lines of a threshold m/z range.
  Spectrum* getThresholdSpectrumItem() const;
  Spectrum* getThresholdLineItem() const;
  Spectrum* getBaseLineItem() const;

public Q_SLOTS:
  void saveToBookmark(tavri::ms::BookmarkPtr bookmark);
  void restoreBookmark(tavri::ms::BookmarkPtr bookmark);
  void onStorageChanged();
  void onSpectrumModelAdded(int idx);
  void onSpectrumModelDataChanged();
  void onSpectrumModelPropertyChanged();
  void onModelDestroyed(QObject* sm);
  void onBeginBulkOperation();
  void onEndBulkOperation();
  void onRegionModelAdded(int idx);
  void onMeanSpectrumModelDataChanged();
  void onMeanSpectrumModelPropertyChanged();
  void onSkylineSpectrumModelDataChanged();
  void onSkylineSpectrumModelPropertyChanged();
  void onMzRangeModelDataChanged();
  void onComponentAnalysisChanged();
  void onMinimalIntervalWidthChanged();
  void onDisplayPrecisionChanged(int precision);
  void onModelSelectedRangeChanged(tavri::ms::MzRange::Range range);
  void onModelCurrentMzImageChanged();
  void onModelCurrentMzImageDataChanged();
  void onModelPlotterLineWidthChanged(int width);
  void onModelPlotterFontSizeChanged(int size);
  void on_actionReset_Zoom_triggered();
  void on_actionZoom_to_selection_triggered();
  void on_actionSave_Screenshot_triggered();
  void on_actionCopy_screenshot_to_clipboard_triggered();
  void on_actionCompareSpectra_toggled(bool b);
  void on_actionShowValueIndicator_toggled(bool b);
  void on_actionShow_mean_spectra_toggled(bool b);
  void on_actionShow_standard_deviation_toggled(bool b);
  void on_actionShow_skyline_spectra_toggled(bool b);
  void on_actionSave_selection_as_m_z_intervals_triggered();
  void on_actionCreate_single_m_z_image_from_the_selection_triggered();
  void on_actionAdd_m_z_intervals_to_selection_triggered();
  void on_actionRemove_m_z_intervals_from_selection_triggered();
  void on_actionReduce_selection_to_m_z_intervals_triggered();
  void on_actionSelect_previous_m_z_interval_triggered();
  void on_actionSelect_next_m_z_interval_triggered();
  void onCentroidandWidthValueEdited();
  void onMouseSelectionChanged();
  void on_actionToggle_gel_view_toggled(bool b);
  void on_actionAuto_zoom_y_axis_toggled(bool isEnabeld);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  enum class Kind { Spot, Mean, Skyline, Loading };

  void buildItems(SpectrumModel* model, Kind kind);
  void bindSpectrumModel(SpectrumModel* model, Kind kind);
  void updateProperties(QObject* model, bool setPrecision, ItemGroup* gelGroup);
  int drawModeOf(Kind kind) const;
  bool isPeaks() const;
  void setCurveDrawModes(ItemGroup* group, int mode);
  void setThresholdSpectrumDrawMode(int mode);
  void deleteMzRangeItems();
  void rebuildMeanSpectrum(SpectrumModel* model);
  void rebuildSkylineSpectrum(SpectrumModel* model);
  void centreOn(const DataRect& extent);
  void centreOnSelection();
  void selectNeighbourInterval(bool next);
  void showNoSlotBox(QWidget* parent, bool critical);
  void warnIfNoRegionSpectra();
  void updateYAxisTitle();
  /// Shows the hint on spot spectra while a project is open and no spot's spectrum is drawn.
  void updateSpotHint();
  void layoutGelRows();
  std::vector<ItemGroup*> allGroups() const;

  std::unique_ptr<Ui::ModelConnectedPlotter> ui_;

  TavriLabModel* model_ = nullptr;
  QPointer<MzImageModel> currentMzImage_;

  ItemGroup* spotSpectraCurves_;
  ItemGroup* meanSpectraCurves_;
  ItemGroup* skylineSpectraCurves_;
  ItemGroup* loadingSpectraCurves_;
  ItemGroup* spotSpectraGel_;
  ItemGroup* meanSpectraGel_;
  ItemGroup* skylineSpectraGel_;
  ItemGroup* loadingSpectraGel_;
  SelectionItem* mzRangeItem_;
  ScaledProxyItem* mzRangeSpectrumProxy_;
  ItemGroup* mzRangeSpectrumGroup_;
  QPointer<Spectrum> thresholdSpectrumItem_;
  QPointer<Spectrum> thresholdLineItem_;
  QPointer<Spectrum> baseLineItem_;
  bool thresholdSpectrumSticks_ = false;
  SelectionItem* mzImageRangeItem_;
  // The colour strip of the current image's band, made again only for another map or height.
  struct BandStrip {
    QPixmap pixmap;
    QString mapName;
    QList<QColor> manualColours;
    int height = 0;
    bool stale = true;
  };
  BandStrip bandStrip_;
  const QPixmap& currentBandStrip();

  // Proxies are declared after the curves so that they go first and never see a dangling source.
  std::map<QObject*, std::unique_ptr<PlotItem>> curveItems_;
  std::map<QObject*, std::unique_ptr<PlotItem>> proxyItems_;
  std::map<QObject*, std::unique_ptr<PlotItem>> gelItems_;
  std::vector<QPointer<SpectrumModel>> pendingMeanModels_;
  std::vector<QPointer<SpectrumModel>> pendingSkylineModels_;

  CentroidAndWidthWidget* centroidAndWidthWidget_ = nullptr;
  SaveDialogRunner saveDialogRunner_;
  bool sticksMode_ = false;
  bool keyGuard_ = false;
  // Set while the normalised selection is written back, so that the write does not recurse.
  inline static bool selectionGuard_ = false;
  std::optional<std::size_t> regionWarningId_;
  QLabel* spotHint_ = nullptr;
  // The spot spectrum models that hold a spectrum now.
  std::set<QObject*> spotsShown_;
};
