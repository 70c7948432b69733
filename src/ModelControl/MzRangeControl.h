#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControlBase.h"

namespace Ui {
class MzRangeControl;
}

namespace tavri::ms {
class IStorage;
}

/// The "m/z Intervals:" section: chooses the m/z range the views show and edits a peak list's
/// threshold, its mode and the visibility of its data; saves the passing intervals.
class MzRangeControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit MzRangeControl(QWidget* parent = nullptr, MzRangeModel* model = nullptr);
  ~MzRangeControl() override;

  void setMzRangeModel(MzRangeModel* model);

public Q_SLOTS:
  void onModelMzRangeChanged();
  void onModelStorageChanged(const tavri::ms::IStorage* storage);
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void onTogglePeakListDataButtonClicked(bool b);
  void onPeakListThresholdSliderValueChanged(double value);
  void onPeakListThresholdModeButtonClicked(bool b);
  void onSaveAsMzRangeButtonClicked();
  void onCreateMzImagesButtonClicked();
  void onModelPeakListDataVisibilityChanged(bool b);
  void onModelPeakListThresholdChanged(double thr);
  void onModelPeakListThresholdModeChanged(std::int32_t mode);
  void onModelSpectraGroupChanged();

private:
  void updateToolTip();
  QString intervalSuffix() const;
  TavriLabModel* application() const;

  QPointer<MzRangeModel> mzRangeModel_;
  std::unique_ptr<Ui::MzRangeControl> ui_;
};
