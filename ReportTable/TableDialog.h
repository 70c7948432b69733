#pragma once

#include <QDialog>

#include <memory>

class ReportTableContext;

/// The "Report tables" dialog over the m/z and region report tables. For now it shows
/// nothing; its tables arrive with the report tables.
class TableDialog : public QDialog {
  Q_OBJECT

public:
  explicit TableDialog(QWidget* parent);
  ~TableDialog() override;

  /// Hands the context to the tables.
  void setContext(std::shared_ptr<ReportTableContext> context);

private:
  std::shared_ptr<ReportTableContext> context_;
};
