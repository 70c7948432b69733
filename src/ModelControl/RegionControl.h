#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "src/Model/TavriLabModel.h"  // for TavriLabModel::StorageUpdateType
#include "src/ModelControl/ModelControlBase.h"
#include "tavri/ms/AbstractRegion.h"  // for AbstractRegionPtr
#include "tavri/ms/Region.h"          // for RegionPtr
#include "tavri/ms/StorageObject.h"   // for StorageObjectPtr

class AutoCompleterActionDelegate;
class QAction;
class QMenu;
class QToolButton;
class RegionModel;
class RegionTreeWidget;
class SaveStorageObjectDialog;
class TemporaryRegionModel;
template <typename T>
class ModelList;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class RegionControl;
}

/// The "Regions:" section: the project's region tree, whose check boxes load regions into the
/// central model's region list and whose selection becomes the list of preview regions.
class RegionControl : public ModelControlBase {
  Q_OBJECT

public:
  explicit RegionControl(QWidget* parent = nullptr, ModelList<RegionModel>* regionModels = nullptr,
                         ModelList<TemporaryRegionModel>* previewRegionModels = nullptr);
  ~RegionControl() override;

  void setRegionModelList(ModelList<RegionModel>* models);
  void setPreviewRegionModelList(ModelList<TemporaryRegionModel>* models);

public Q_SLOTS:
  void on_saveButton_clicked();
  void onCreateNewRegion();
  void onMoveToNewRegion();
  /// The attribute editor over the loaded regions, as one change of the project.
  void on_tagButton_clicked();
  /// One colour for all selected regions, as one change of the project.
  void on_colorButton_clicked();
  /// A click on a row's colour mark (click identity 1) chooses that region's colour.
  void onSelectColorForItem(QModelIndex index, int clickIdentity);
  void on_unSelectAllButton_clicked();
  void on_hideAllButton_clicked();
  /// The row's "Edit": the region's editor, or the attribute settings on a group row.
  void onDelegateEditActionTriggered();
  /// The section has no chooser of stored objects.
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) override;
  void onModelStorageChanged(const tavri::ms::IStorage* storage);
  void storageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void storageLinked(std::string id, std::string type, std::string parentId, std::string parentType,
                     TavriLabModel::StorageLinkType lt);
  void onRegionModelAdded(int idx);
  void onRegionModelRegionChanged();
  void onRegionModelDestroyed();
  void onRegionModelListEndBulkChange();
  void onPreviewRegionModelAdded(int idx);
  void onPreviewRegionModelRegionChanged();
  void onPreviewRegionModelDestroyed();
  void onSelectedRegionsChanged(std::vector<tavri::ms::AbstractRegionPtr> regions);
  void onRegionCheckStateChanged(tavri::ms::StorageObjectPtr obj, bool checked);
  void onRegionAllUnchecked();
  void onTreeViewBeginBulkChange();
  void onTreeViewEndBulkChange();
  void showRegionTreeHeaderContextMenu(QPoint pos);
  void on_attributeSettings_clicked();

protected:
  void showEvent(QShowEvent* event) override;

private:
  /// The new region's attribute values that every source region shares; warns about the rest.
  void assignCommonAttributes(const std::vector<tavri::ms::RegionPtr>& sources, const tavri::ms::RegionPtr& created);
  /// Makes the new region the accepted dialog describes under the parent and moves the regions
  /// below it, as one change of the project; the new region ends unloaded. Returns the moved
  /// regions.
  std::vector<tavri::ms::AbstractRegionPtr> moveUnderNewRegion(const tavri::ms::RegionPtr& parent,
                                                              SaveStorageObjectDialog& dialog,
                                                              const std::vector<tavri::ms::RegionPtr>& regions);
  RegionModel* findRegionModel(const tavri::ms::AbstractRegionPtr& region) const;
  RegionModel* findRegionModelAt(const QModelIndex& index) const;
  void updateRegionInfo();
  void updatePreviewAttributeFlag();
  void enableSaveAndColor();
  std::vector<tavri::ms::AbstractRegionPtr> loadedRegions() const;

  std::unique_ptr<Ui::RegionControl> ui_;
  TavriLabModel* app_ = nullptr;
  ModelList<RegionModel>* regionModels = nullptr;
  ModelList<TemporaryRegionModel>* previewRegionModels = nullptr;
  bool previewHasAttributeRegions = false;
  QMenu* saveMenu = nullptr;
  QAction* moveAction = nullptr;
  QMenu* headerMenu = nullptr;
  bool shownOnce = false;
  AutoCompleterActionDelegate* itemDelegate = nullptr;
};
