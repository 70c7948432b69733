#pragma once

#include <QObject>

#include <string>

#include "src/Model/TavriLabModel.h"  // the update kind of a slot

/// Removes region models whose region has been deleted from the project, after a removed
/// region or a change of the whole project. Other removals (attribute regions among them)
/// clean nothing.
class RegionModelCleanup : public QObject {
  Q_OBJECT

public:
  RegionModelCleanup(TavriLabModel* model, QObject* parent);
  ~RegionModelCleanup() override;

private Q_SLOTS:
  void cleanupRegionModels(std::string, std::string type, TavriLabModel::StorageUpdateType ut);

private:
  TavriLabModel* model_;
};
