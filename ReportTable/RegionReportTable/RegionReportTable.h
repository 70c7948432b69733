#pragma once

#include <QWidget>
#include <boost/numeric/interval.hpp>  // intervals held by value
#include <memory>
#include <vector>

#include "Storage/StorageObjectMetaTypes.h"  // stored objects in the slots
#include "tavri/ms/MzRange.h"                // the m/z images' intervals
#include "tavri/ms/Quantity.h"               // a member by value

namespace tavri::ms {
class AttributeRegion;
class IStorage;
class Labels;
}  // namespace tavri::ms
class QAction;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class RegionTableModel;
class RegionTreeWidget;
class ReportTableContext;

namespace Ui {
class RegionReportTable;
}

/// The region report table: the project's region tree with check boxes on the left, one row
/// per checked region on the right, columns added through a menu, and a copy of the table as
/// tab-separated text.
class RegionReportTable : public QWidget {
  Q_OBJECT

 public:
  explicit RegionReportTable(QWidget* parent = nullptr);
  ~RegionReportTable() override;

  /// Takes over the project and fills the tree; without a storage the tree stays empty.
  void setContext(const ReportTableContext& context);
  /// One column per class of the labels, ascending, then one for the unlabelled spectra.
  void addLabelsColumns(const std::shared_ptr<tavri::ms::Labels>& labels);

  RegionTableModel* getModel() const { return model_; }
  QSortFilterProxyModel* getProxy() const { return proxy_; }
  RegionTreeWidget* getRegionTree() const;
  QTableView* getTableView() const;
  QMenu* getAddMenu() const { return addMenu_; }
  /// The tab-separated text the copy button puts on the clipboard.
  QString tableText() const;

 public Q_SLOTS:
  void onRegionCheckStateChanged(tavri::ms::StorageObjectPtr object, bool checked);
  void onUncheckedAll();
  void on_addButton_clicked();
  void on_removeButton_clicked();
  void onAddSpotColumn();
  void onAddLabelsColumns();
  void onAddMzColumns();
  void onAddRegionPropertiesColumns();
  void on_copyToClipboardButton_clicked();

 private:
  std::unique_ptr<Ui::RegionReportTable> ui_;
  RegionTableModel* model_;
  QSortFilterProxyModel* proxy_;
  QMenu* addMenu_;
  QAction* labelsAction_ = nullptr;
  QAction* mzAction_ = nullptr;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  tavri::ms::Quantity intervalWidth_;
  std::vector<tavri::ms::MzRange::Range> mzImageIntervals_;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributeRegions_;
  unsigned displayPrecision_ = 3;
};
