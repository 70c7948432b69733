#pragma once

#include <QPointer>
#include <string>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControlBase.h"

/// The section that chooses the normalisation of the spectra group; its tool tip summarises
/// the spectra group.
class NormalizationControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit NormalizationControl(QWidget* parent = nullptr, SpectraGroupModel* model = nullptr);
  ~NormalizationControl() override;

  void setModel(SpectraGroupModel* model);

public Q_SLOTS:
  void onModelSpectraGroupChanged();
  void onModelNormalizationChanged();
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;

private:
  QPointer<SpectraGroupModel> spectraGroupModel_;
};
