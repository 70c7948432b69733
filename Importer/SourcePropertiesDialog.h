#pragma once

#include <QDialog>

#include <memory>

#include "tavri/ms/importer/Source.h"

namespace Ui {
class SourcePropertiesDialog;
}

/// "Data Set Properties": renames a data set, picks the optical image the sequence view shows
/// for it, switches a raw-reader source between raw and processed spectra, and shows the
/// source's meta information and the attributes it will create. OK applies the name and the
/// switch; the caller reads the chosen image. Cancel changes nothing.
class SourcePropertiesDialog : public QDialog {
  Q_OBJECT

public:
  SourcePropertiesDialog(tavri::ms::importer::Source* source, QWidget* parent);
  ~SourcePropertiesDialog() override;

  void accept() override;
  /// The index of the current image item, 0 when there is none.
  int getSelectedImageIndex() const;
  /// Makes the item of that image current; an index of no item changes nothing.
  void setSelectedImageIndex(int index);

private:

  std::unique_ptr<Ui::SourcePropertiesDialog> ui_;
  tavri::ms::importer::Source* source_;
};
