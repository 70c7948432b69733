#pragma once

#include <QPointer>
#include <string>

#include "src/Model/OpticalImageModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControlBase.h"

namespace tavri::ms {
class IStorage;
}

/// The section that chooses the optical image under the data; its tool tip gives the resolution.
class OpticalImageControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit OpticalImageControl(QWidget* parent = nullptr, OpticalImageModel* model = nullptr);

  void setModel(OpticalImageModel* model);

public Q_SLOTS:
  void onModelStorageChanged(const tavri::ms::IStorage* storage);
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onModelOpticalImageChanged();
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;

private:
  QPointer<OpticalImageModel> opticalImageModel_;
};
