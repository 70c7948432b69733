#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

#include "tavri/ms/Quantity.h"  // a member by value
#include "tavri/ms/StorageObject.h"

class QRadioButton;
class QLabel;
class StorageObjectComboBox;

/// Asks how the spectra of one spot-based object are exported (to CSV, imzML or imzML for
/// METASPACE), asks for the file and runs the export under a progress dialog. exec() returns
/// Accepted only when the export finished without error or cancellation.
class ExportSpectraGroupDialog : public QDialog {
  Q_OBJECT

public:
  enum Mode { IMZML = 0, CSV = 1, METASPACE = 2 };

  /// The spectra group's project offers the interval lists, normalisations and "Polarity".
  ExportSpectraGroupDialog(int mode, tavri::ms::StorageObjectPtr spectraGroup, tavri::ms::StorageObjectPtr object,
                           tavri::ms::StorageObjectPtr normalization, const std::string& mzRangeId,
                           const std::string& suggestedName, QWidget* parent);
  ~ExportSpectraGroupDialog() override;

  void setIntervalWidth(const tavri::ms::Quantity& width) { intervalWidth_ = width; }

  void accept() override;

private:
  void buildForm();
  /// False after a box: a target is in use or cannot be removed.
  bool clearTargets(const QString& path);

  int mode_;
  tavri::ms::StorageObjectPtr spectraGroup_;
  tavri::ms::StorageObjectPtr object_;
  std::string suggestedName_;
  tavri::ms::Quantity intervalWidth_;

  StorageObjectComboBox* normalizationBox_ = nullptr;
  StorageObjectComboBox* mzRangeBox_ = nullptr;
  QRadioButton* spectraInRows_ = nullptr;
  QRadioButton* spectraInCols_ = nullptr;
  QLabel* scanPolarityLabel_ = nullptr;
  QRadioButton* positiveMode_ = nullptr;
  QRadioButton* negativeMode_ = nullptr;
};
