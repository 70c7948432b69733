#pragma once

#include <QDialog>
#include <memory>

class MzReportTable;
class QTabWidget;
class RegionReportTable;
class ReportTableContext;

namespace Ui {
class TableDialog;
}

/// The "Report tables" dialog: the m/z report table on tab 0, the region report table on tab 1.
class TableDialog : public QDialog {
  Q_OBJECT

 public:
  /// Centred over the parent's window; the parent must not be null.
  explicit TableDialog(QWidget* parent);
  ~TableDialog() override;

  /// Hands the context to both tables, once, before the dialog is shown.
  void setContext(const ReportTableContext& context);
  /// Makes tab 0 or 1 current and removes the other; any other value changes nothing.
  void showOnlyTab(int tab);

  QTabWidget* getTabWidget() const;
  MzReportTable* getMzReportTable() const;
  RegionReportTable* getRegionReportTable() const;

 private:
  std::unique_ptr<Ui::TableDialog> ui_;
};
