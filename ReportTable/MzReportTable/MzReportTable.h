#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "Storage/RegionTree/RegionMetaTypes.h"  // regions of the main window's views
#include "Storage/StorageObjectMetaTypes.h"      // stored objects in the slots
#include "tavri/ms/Quantity.h"                   // a member by value

namespace tavri::ms {
class IStorage;
class Normalization;
class SpectraGroup;
}  // namespace tavri::ms
class QMenu;
class QSortFilterProxyModel;
class ReportTableContext;
class StorageObjectTableModel;
class ViewAttributeSync;

namespace Ui {
class MzReportTable;
}

/// The m/z report table: the intervals of a chosen m/z-interval object as rows, result values
/// per interval as columns added through a menu, and a copy of the whole table as
/// tab-separated text.
class MzReportTable : public QWidget {
  Q_OBJECT

 public:
  class PreciseItemDelegate;

  explicit MzReportTable(QWidget* parent = nullptr);
  ~MzReportTable() override;

  /// Takes over the project; nothing happens without a storage.
  void setContext(const ReportTableContext& context);

  StorageObjectTableModel* getModel() const { return model_; }
  QSortFilterProxyModel* getProxy() const { return proxy_; }
  QMenu* getAddMenu() const { return addMenu_; }
  /// The tab-separated text the copy button puts on the clipboard.
  QString tableText() const;

 public Q_SLOTS:
  void onMzRangeChanged(tavri::ms::StorageObjectPtr obj);
  void onAddMeanSpectrum();
  void onAddSkylineSpectrum();
  void onAddROCResult();
  void onAddFindPeaksResult();
  void onAddCorrelationResult();
  void onAddHypothesisTestResult();
  void onAddComponentAnalyses();
  void onAddSingleSpectra();
  void on_exportButton_clicked();
  void on_addButton_clicked();
  void on_removeButton_clicked();

 private:
  /// One kind of threshold result: its objects by type and description, its dialog label and choices.
  enum class ResultKind { FindPeaks, Correlation, Roc, HypothesisTest };

  void buildAddMenu();
  void addResultColumns(ResultKind kind);
  void addMeanSpectrumColumns(bool skyline);
  void updateWarning();
  tavri::ms::StorageObjectPtrList resultObjects(ResultKind kind) const;

  std::unique_ptr<Ui::MzReportTable> ui_;
  StorageObjectTableModel* model_;
  QSortFilterProxyModel* proxy_;
  PreciseItemDelegate* delegate_;
  tavri::ms::Quantity intervalWidth_;
  std::shared_ptr<tavri::ms::Normalization> normalization_;
  tavri::ms::AbstractRegionPtrList regions_;
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup_;
  std::vector<std::uint64_t> spectrumSpots_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  QMenu* addMenu_;
  ViewAttributeSync* viewAttributeSync_ = nullptr;
  int displayPrecision_ = 3;
};
