#pragma once

#include <string>

#include "src/Model/TavriLabModel.h"  // for TavriLabModel::StorageUpdateType
#include "src/ModelControl/ModelControlBase.h"
#include "tavri/ms/StorageObject.h"  // for StorageObjectPtr

class Dendrogram;
class LabelsModel;

namespace tavri::ms {
class IStorage;
}

/// The "Labels:" section: chooses the segmentation the labels model shows among the project's
/// labels objects; its body is the dendrogram of the shown classes.
class LabelsControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit LabelsControl(QWidget* parent = nullptr, LabelsModel* model = nullptr);
  ~LabelsControl() override;

  void setLabelsModel(LabelsModel* model);

public Q_SLOTS:
  void onModelStorageChanged(const tavri::ms::IStorage* storage);
  void onStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onModelLabelsChanged();
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void updateToolTip();

private:
  TavriLabModel* application() const;

  LabelsModel* labelsModel_ = nullptr;
  Dendrogram* dendrogram_ = nullptr;
};
