#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

#include "tavri/ms/Quantity.h"  // a member by value
#include "tavri/ms/StorageObject.h"

namespace Ui {
class ExportSpectraGroupDialog;
}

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
  /// False after a box: a target is in use or cannot be removed.
  bool clearTargets(const QString& path);

  std::unique_ptr<Ui::ExportSpectraGroupDialog> ui_;
  int mode_;
  tavri::ms::StorageObjectPtr spectraGroup_;
  tavri::ms::StorageObjectPtr object_;
  std::string suggestedName_;
  tavri::ms::Quantity intervalWidth_;
};
