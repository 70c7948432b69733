#pragma once

#include <boost/numeric/interval.hpp>  // the signals and slots pass m/z intervals by value
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/storageobserver/StorageObserver.h"
#include "src/Model/ModelsBase.h"
#include "src/Model/OpeningFollowUp.h"  // a member by value
#include "src/Model/SpectraGroupModel.h"  // a member by value
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Spot.h"
#include "tavri/ms/pipeline/IntervalProcessingMode.h"

namespace tavri::ms {
class IStorage;
class Registration;
class Bookmark;
}  // namespace tavri::ms

class ViewAttributeSync;

// Held through pointers: a file that uses one of them includes its header.
class ComponentAnalysisModel;
class LabelsModel;
class MzRangeModel;
class OpticalImageModel;
class RegionModel;
class SpectrumModel;
class TemporaryRegionModel;
template <typename T>
class ModelList;

/// The GUI's central model: the open project, the active spot, the selected m/z range, the
/// registrations and the project-wide display and processing settings. It turns every change
/// of the project into refreshes of the models concerned.
class TavriLabModel : public ModelsBase {
  Q_OBJECT

public:
  enum StorageUpdateType { ADDED = 0, REMOVED = 1, CHANGED = 2, GLOBAL = 3 };
  enum StorageLinkType { LINKED = 0, UNLINKED = 1 };

  TavriLabModel(const std::string& name, QObject* parent);
  ~TavriLabModel() override;

  /// Writes the group "Model": the models' states, the active spot and the interval settings.
  void saveState(tavri::ms::MetaInformation& state) override;
  /// Restores the group "Model". Interval settings other than the project's are applied only
  /// when the user agrees; otherwise nothing is restored.
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Stores the current state as a new bookmark of the open project; null without a project.
  /// A blank name throws.
  std::shared_ptr<tavri::ms::Bookmark> createBookmark(const QString& name);
  void restoreBookmark(const std::shared_ptr<tavri::ms::Bookmark>& bookmark);
  /// Whether the last restore was refused (different interval settings declined).
  bool isBookmarkRestoreCancelled() const { return bookmarkRestoreCancelled_; }

  const std::shared_ptr<tavri::ms::IStorage>& getStorage() const { return storage_; }
  /// Opens (or with null closes) the project the GUI shows.
  void setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage);

  tavri::ms::Spot getActiveSpot() const { return activeSpot_; }
  void setActiveSpot(tavri::ms::Spot spot);
  const tavri::ms::MzRange::Range& getSelectedRange() const { return selectedRange_; }
  void setSelectedRange(const tavri::ms::MzRange::Range& range);
  int getDisplayPrecision() const { return displayPrecision_; }
  void setDisplayPrecision(int precision);
  bool getInterpolation() const { return interpolation_; }
  void setInterpolation(bool interpolation);
  std::pair<double, double> getQuantiles() const { return {lowQuantile_, highQuantile_}; }
  void setQuantiles(double low, double high);
  int getPlotterLineWidth() const { return plotterLineWidth_; }
  void setPlotterLineWidth(int width);
  int getPlotterFontSize() const { return plotterFontSize_; }
  void setPlotterFontSize(int size);

  const tavri::ms::Quantity& getIntervalWidth() const { return intervalWidth_; }
  tavri::ms::pipeline::IntervalProcessingMode getIntervalProcessingMode() const { return intervalProcessingMode_; }
  /// Each interval setter recomputes every m/z image behind a progress dialog and writes the
  /// settings into the project.
  void setIntervalWidth(const tavri::ms::Quantity& width);
  void setIntervalProcessingMode(tavri::ms::pipeline::IntervalProcessingMode mode);
  void setIntervalWidthAndProcessingMode(const tavri::ms::Quantity& width,
                                         tavri::ms::pipeline::IntervalProcessingMode mode);

  const std::shared_ptr<tavri::ms::Registration>& getInitialRegistration() const { return initialRegistration_; }
  /// The last registration other than the initial one; null when the project has only that.
  const std::shared_ptr<tavri::ms::Registration>& getRegistration() const { return registration_; }
  void updateRegistrations();
  /// The registration of the list getInitialRegistration holds once the storage is bound: the
  /// last one marked initial; null when none is.
  static std::shared_ptr<tavri::ms::Registration> initialRegistrationOf(
      const std::vector<std::shared_ptr<tavri::ms::Registration>>& registrations);
  /// The spot's size in µm (x, y, then z) as the data set declares it: from the 3-D
  /// registration when the project has one, else from the initial one. Empty without a
  /// project or for a spot the registration does not hold.
  std::vector<double> getSpotSize(tavri::ms::Spot spot) const;

  OpticalImageModel& getOpticalImageModel();

  /// The project's "Labels" and "InteractiveLabels" changes refresh it through its update().
  LabelsModel& getLabelsModel();
  const LabelsModel& getLabelsModel() const;

  SpectraGroupModel& getSpectraGroupModel() { return spectraGroupModel_; }
  const SpectraGroupModel& getSpectraGroupModel() const { return spectraGroupModel_; }

  ViewAttributeSync& getViewAttributeSync() const;

  MzRangeModel& getMzRangeModel();
  ComponentAnalysisModel& getComponentAnalysisModel();
  /// The picked spectra; one, empty and current, when nothing was picked.
  ModelList<SpectrumModel>& getSpectra();
  /// The spot of every picked spectrum, in list order.
  std::vector<tavri::ms::Spot> getSpectrumSpots() const;

  /// The regions the GUI shows with their mean spectra.
  ModelList<RegionModel>& getRegions();
  /// The regions the GUI shows without their spectra (the selection).
  ModelList<TemporaryRegionModel>& getSelectedRegions();
  /// Re-reads both region lists from the project: what a change of a region kind refreshes.
  void updateRegionModels();
  /// Flushes the project now, or once the opening's held work runs while an opening holds it.
  void flushStorageOnceShown();
  /// The work an opening holds back until its project is shown.
  OpeningFollowUp& getOpeningFollowUp() { return openingFollowUp_; }

public Q_SLOTS:
  void clear() override;
  bool update() override;
  void onStorageObjectAdded(std::string id, std::string type);
  void onStorageObjectRemoved(std::string id, std::string type);
  void onStorageObjectChanged(std::string id, std::string type);
  void onStorageObjectLinked(std::string id, std::string type, std::string parentId, std::string parentType);
  void onStorageObjectUnlinked(std::string id, std::string type, std::string parentId, std::string parentType);
  void onStorageGlobalChange();
  /// Flushes the project (once the opening's held work runs, while an opening holds it back)
  /// and refreshes the models that can show the changed kind of object.
  void notifyStorageUpdated(std::string id, std::string type);

Q_SIGNALS:
  void activeSpotChanged(tavri::ms::Spot spot);
  void selectedRangeChanged(tavri::ms::MzRange::Range range);
  void storageChanged(const tavri::ms::IStorage* storage);
  void intervalWidthChanged(tavri::ms::Quantity width);
  void intervalProcessingModeChanged(tavri::ms::pipeline::IntervalProcessingMode mode);
  void registrationsChanged(std::shared_ptr<tavri::ms::Registration> reg);
  void displayPrecisionChanged(int p);
  void interpolationChanged(bool interpolation);
  void quantilesChanged(double low, double high);
  void storageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType updateType);
  void storageLinked(std::string id, std::string type, std::string parentId, std::string parentType,
                     TavriLabModel::StorageLinkType linkType);
  void bookmarkCreated(std::shared_ptr<tavri::ms::Bookmark> bookmark);
  void beginBookmarkRestore();
  void bookmarkRestored(std::shared_ptr<tavri::ms::Bookmark> bookmark);
  void plotterLineWidthChanged(int width);
  void plotterFontSizeChanged(int size);

private:
  void addCurrentSpectrum();
  /// Flushes the open project; a failed flush lets go of it.
  void flushStorage();
  enum class IntervalChange { WIDTH, MODE, BOTH };
  void applyIntervalChange(IntervalChange change, bool widthChanged, bool modeChanged);
  void readIntervalSettings();
  std::string describeObject(const std::string& id) const;
  void emitStorageLinked(const std::string& id, const std::string& type, const std::string& parentId,
                         const std::string& parentType, StorageLinkType linkType);
  void writeIntervalSettings();
  bool acceptBookmarkIntervalSettings(const tavri::ms::MetaInformation& state);

  // Which models a change of a kind of stored object refreshes, in refresh order; a row
  // without kinds is refreshed on every change.
  struct StorageRefresh {
    std::vector<std::string> types;
    std::function<void()> refresh;
  };
  std::vector<StorageRefresh> storageRefreshes_;

  std::shared_ptr<tavri::ms::IStorage> storage_;
  StorageObserver observer_;
  OpeningFollowUp openingFollowUp_;
  tavri::ms::Spot activeSpot_ = tavri::ms::NO_SPOT;
  tavri::ms::MzRange::Range selectedRange_;
  std::shared_ptr<tavri::ms::Registration> initialRegistration_;
  std::shared_ptr<tavri::ms::Registration> registration_;
  int displayPrecision_ = 3;
  bool interpolation_ = false;
  tavri::ms::Quantity intervalWidth_{0.125, tavri::ms::QuantityUnit::PERCENT};
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode_ =
      tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  double lowQuantile_ = 0.05;
  double highQuantile_ = 0.95;
  int plotterLineWidth_ = 0;
  int plotterFontSize_ = 10;
  bool bookmarkRestoreCancelled_ = false;
  // Made in declaration order, destroyed in reverse.
  std::unique_ptr<OpticalImageModel> opticalImageModel_;
  std::unique_ptr<LabelsModel> labelsModel_;
  // After the interval settings and quantiles: its first m/z image reads them while it is made.
  // By value: that image connects to it through this model while it is still being made.
  SpectraGroupModel spectraGroupModel_{"SpectraGroup", this, nullptr};
  // After the spectra group model: region models follow its signals.
  std::unique_ptr<ModelList<RegionModel>> regions_;
  std::unique_ptr<ModelList<TemporaryRegionModel>> selectedRegions_;
  // After the spectra group model: spectrum models follow its signals.
  std::unique_ptr<MzRangeModel> mzRangeModel_;
  std::unique_ptr<ComponentAnalysisModel> componentAnalysisModel_;
  std::unique_ptr<ModelList<SpectrumModel>> spectra_;
  std::unique_ptr<ViewAttributeSync> viewAttributeSync_;
};
