#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionMetaTypes.h"
#include "Storage/StorageObjectMetaTypes.h"
#include "src/Model/TavriLabModel.h"

class QAction;
class QEvent;
class QMenu;
class QShowEvent;
class QToolButton;
class ModelItemDataFilter;
class RegionTreeWidget;
class StorageObjectListWidget;
namespace tavri::ms::reporting {
class Block;
}

namespace Ui {
class ObjectManagerWidget;
}

/// The side panel's page of the open project's stored objects: the region tree above, the
/// other objects below, export, edit and delete icons on the rows, check boxes for deleting and
/// tagging many at once, and an export menu per kind. Shows in bold what the views show.
class ObjectManagerWidget : public QWidget {
  Q_OBJECT

public:
  explicit ObjectManagerWidget(QWidget* parent);
  ~ObjectManagerWidget() override;

  /// Binds the widget to the model once and fills it from the open project.
  void setModel(TavriLabModel* model);

  bool eventFilter(QObject* watched, QEvent* event) override;

  /// The object or region whose export menu was opened last.
  const tavri::ms::StorageObjectPtr& getExportObject() const { return exportObject; }
  RegionTreeWidget* getRegionTreeWidget() const;
  StorageObjectListWidget* getObjectListWidget() const;
  QToolButton* getBulkTagButton() const;
  QToolButton* getDeleteButton() const;
  QMenu* getExportMenu() const { return exportMenu; }
  /// Opens the menu of the object (or region) as its row icon does; the menu's exec returns
  /// when an entry was chosen or the menu was closed.
  void showObjectExportMenu(const tavri::ms::StorageObjectPtr& object);
  void showRegionExportMenu(const tavri::ms::StorageObjectPtr& region);

public Q_SLOTS:
  void onModelStorageChanged();
  void onModelStorageUpdated(std::string id, std::string type, TavriLabModel::StorageUpdateType ut);
  void onRegionDelegateEdit(QModelIndex index);
  void onRegionDelegateRemove(QModelIndex index);
  void onRegionDelegateExport(QModelIndex index);
  void onRegionDoubleClicked(tavri::ms::AbstractRegionPtr obj);
  void onObjectDoubleClicked(tavri::ms::StorageObjectPtr obj);
  void onObjectDelegateEdit(QModelIndex index);
  void onObjectDelegateRemove(QModelIndex index);
  void onObjectDelegateExport(QModelIndex index);
  void onExportToCsvAction();
  void onExportMeanToCsvAction();
  void onExportRegionToCsvAction();
  void onExportLoadinsCsvAction();
  void onExportScoresCsvAction();
  void onExportSpectraGroupCsvAction();
  void onExportToRastovueAction();
  void onExportToImzMlAction();
  void onExportToMetaspace();
  void onExportToImageFileAction();
  void onExportToHtml();
  void onExportToExchangeFormat();
  void on_bulkTagButton_clicked();
  void on_deleteButton_clicked();
  void buildBoldFilter();
  void buildBoldFilterForRegions();
  void onRegionModelAdded(int idx);
  void onRegionModelRegionChanged();
  void onObjectCheckedStateChanged();

protected:
  void showEvent(QShowEvent* event) override;

private:
  /// The stored results and images of the project in the object list.
  void showStoredObjects(tavri::ms::IStorage& storage);
  void createExportActions();
  void editObject(const tavri::ms::StorageObjectPtr& object);
  void editTags(const std::vector<tavri::ms::StorageObjectPtr>& objects);
  void deleteOneObject(const tavri::ms::StorageObjectPtr& object, bool isObjectRow);
  void deleteObject(const tavri::ms::StorageObjectPtr& object);
  void deleteObjects(const std::vector<tavri::ms::StorageObjectPtr>& objects);
  bool refuseWhileTasksRun();
  void popUpExportMenu();
  /// Runs one export, showing a writer's error instead of letting it end the program.
  template <typename Export>
  void runExport(const char* format, Export&& exportWork);
  QString askForFile(const QString& suggestedName, const QString& filter);
  void exportCsv(const std::function<void(const std::string& path)>& write);
  void exportWithSpectraGroupDialog(int mode, const char* format);
  void clearBoldFilters(std::vector<ModelItemDataFilter*>& filters);

  std::unique_ptr<Ui::ObjectManagerWidget> ui_;
  TavriLabModel* model = nullptr;
  tavri::ms::StorageObjectPtr exportObject;
  QAction* exportToCsvAction = nullptr;
  QAction* exportMeanToCsvAction = nullptr;
  QAction* exportRegionToCsvAction = nullptr;
  QAction* exportLoadingsCsvAction = nullptr;
  QAction* exportScoresCsvAction = nullptr;
  QAction* exportSpectraGroupCsvAction = nullptr;
  QAction* exportToRastovueAction = nullptr;
  QAction* exportToImzMlAction = nullptr;
  QAction* exportToMetaspaceAction = nullptr;
  QAction* exportToImageFileAction = nullptr;
  QAction* exportToHtmlAction = nullptr;
  QAction* exportToExchangeFormatAction = nullptr;
  QMenu* exportMenu = nullptr;
  std::vector<ModelItemDataFilter*> objectBoldFilters;
  std::vector<ModelItemDataFilter*> regionBoldFilters;
  /// The project's region tree waits for the page to be shown.
  bool regionTreePending_ = false;
};

/// True when the object's "Overview Image" meta value is exactly "true"; such images stay.
bool isOverviewImage(const tavri::ms::StorageObjectPtr& object);

/// The path when nothing exists there; else the path + "_" + the local time as
/// "yy.MM.dd hh-mm-ss" made absolute, or an empty text when that exists too.
QString uniqueOutputPath(const QString& path);

/// Writes the optical image's stored file unchanged; false when the object is no optical image,
/// the name is empty, or the file could not be opened, written whole or closed.
bool writeOpticalImageFile(const QString& fileName, const tavri::ms::StorageObjectPtr& object);

/// The report block of one bookmark with one image per stored picture; the caller owns it.
/// Pictures that cannot be written are appended to `failures`.
tavri::ms::reporting::Block* buildBookmarkReportBlock(const tavri::ms::StorageObjectPtr& bookmark,
                                                       std::shared_ptr<std::vector<std::string>> failures);
