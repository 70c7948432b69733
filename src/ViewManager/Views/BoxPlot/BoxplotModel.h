#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class BoxplotEntry;
class ModelListBase;
class RegionModel;
class TavriLabModel;

/// One `BoxplotEntry` for every pair of an m/z image of the spectra group and a region of the
/// central model's list "Regions", kept in step with both lists. Tells the box plot through
/// `changed` when it must be drawn again; draws nothing itself.
class BoxplotModel : public QObject {
  Q_OBJECT

public:
  /// Takes the images and regions already in the lists; the central model is not owned.
  BoxplotModel(TavriLabModel* model, double lowerQuantile, double upperQuantile, QObject* parent);
  ~BoxplotModel() override;

  /// The entries in order of creation. The pointers stay valid until `entriesAboutToBeDeleted`.
  std::vector<BoxplotEntry*> getEntries() const;
  std::pair<double, double> getQuantiles() const { return {lowerQuantile_, upperQuantile_}; }
  TavriLabModel* getModel() const { return model_; }

Q_SIGNALS:
  void changed();
  /// Sent before entries are deleted, also inside a bulk removal of images whose `changed`
  /// comes only at its end: whoever holds entry pointers drops them now.
  void entriesAboutToBeDeleted();

public Q_SLOTS:
  void setQuantiles(double lowerQuantile, double upperQuantile);
  void onMzImageModelAdded(int idx);
  void onMzImageModelDestroyed(QObject* model);
  void onBeginBulkRemoveMzImages();
  void onEndBulkRemoveMzImages();
  void onVisibilityChanged();
  void onBeginBulkVissibilityChange();
  void onEndBulkVissibilityChange();
  void onCurrentMzImageModelChanged();
  void onIntensitiesChanged();
  void onRegionImageModelAdded(int idx);
  void onRegionImageModelDestroyed(QObject* model);
  void onMzImageModelMoved(int, int);
  void onSpectraGroupChanged();
  void onRegionChanged();
  void onEndBulkRegionChanged();

private:
  void connectRegion(RegionModel* region);
  void updateIndices();
  void deleteEntries(const std::function<bool(const BoxplotEntry&)>& doomed);
  void invalidateEntries(const std::function<bool(const BoxplotEntry&)>& concerned);

  std::vector<std::unique_ptr<BoxplotEntry>> entries_;
  TavriLabModel* model_;
  // Read while the central model takes its lists down: a list already gone is skipped.
  QPointer<ModelListBase> mzImages_;
  QPointer<ModelListBase> regions_;
  double lowerQuantile_;
  double upperQuantile_;
  bool bulkRemoval_ = false;
  bool bulkVisibility_ = false;
};
