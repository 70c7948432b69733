#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "tavri/ms/MzRange.h"   // the current intervals by value
#include "tavri/ms/Quantity.h"  // a member by value

class QStandardItemModel;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class ImportVrlFileDialog;
}

/// Imports the peak-filter intervals of a Rastovue result list (".vrl") as an m/z interval
/// list of the open project, widened to the interval width on saving.
class ImportVrlFileDialog : public QDialog {
  Q_OBJECT

public:
  /// The m/z values of the project's mass axis, ascending, and its interval width.
  ImportVrlFileDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                      const tavri::ms::Quantity& intervalWidth, QWidget* parent);
  ~ImportVrlFileDialog() override;

  const tavri::ms::MzRange::Range& getIntervals() const { return intervals_; }

  /// Stores the intervals under the name; an empty name is refused with a warning.
  void accept() override;

public Q_SLOTS:
  void on_openButton_clicked();

private:
  void fillTable();

  std::unique_ptr<Ui::ImportVrlFileDialog> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<double> massAxis_;
  tavri::ms::Quantity intervalWidth_;
  tavri::ms::MzRange::Range intervals_;

  QStandardItemModel* table_;
};
