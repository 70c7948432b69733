#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QEvent;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class SpreadsheetImporterDialog;
}

/// Makes an m/z interval list of the open project from the numbers of a spreadsheet, pasted
/// from the clipboard or loaded from a CSV file: one interval of zero width per distinct value.
class SpreadsheetImporterDialog : public QDialog {
  Q_OBJECT

public:
  /// The m/z values of the project's mass axis, ascending.
  SpreadsheetImporterDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                            QWidget* parent);
  ~SpreadsheetImporterDialog() override;

  /// The distinct values read last, ascending.
  const std::vector<double>& getValues() const { return values_; }
  const QString& getSource() const { return source_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void checkIfAcceptable();
  void on_loadFromCsvButton_clicked();
  void on_pasteValuesFromClipboard_clicked();
  void on_cancelButton_clicked();
  void on_saveButton_clicked();

private:
  /// Replaces the held values by the numbers of the text; true when there is at least one.
  bool pullValues(const std::string& text);

  std::unique_ptr<Ui::SpreadsheetImporterDialog> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<double> massAxis_;
  std::vector<double> values_;
  QString source_;
};
