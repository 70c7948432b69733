#pragma once

#include <QDialog>

#include <memory>
#include <vector>

namespace tavri::ms {
class IStorage;
}

/// Imports m/z intervals from a CSV file or the clipboard into the open project. For now it
/// shows nothing; its contents arrive with the import GUI.
class SpreadsheetImporterDialog : public QDialog {
  Q_OBJECT

public:
  /// The m/z values of the project's mass axis.
  SpreadsheetImporterDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                            QWidget* parent);
  ~SpreadsheetImporterDialog() override;

private:
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<double> massAxis_;
};
