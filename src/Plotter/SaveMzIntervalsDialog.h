#pragma once

#include <QDialog>
#include <QString>

#include "tavri/ms/StorageObject.h"  // for StorageObjectPtr

class QLabel;
class QLineEdit;

/// Asks for the name of new m/z intervals before the spectrum view stores them. It offers the
/// operations of the project's save dialog that the view uses, so that dialog can take its place.
class SaveMzIntervalsDialog : public QDialog {
  Q_OBJECT

public:
  explicit SaveMzIntervalsDialog(QWidget* parent = nullptr);

  /// The info label shows only when the text is not empty.
  void setInfoText(const QString& text);
  void setNamePlaceholderText(const QString& text);
  void setName(const QString& name);
  QString getName() const;
  /// Writes the chosen tags and comments into the new object; this dialog offers none.
  void saveMetaInformation(const tavri::ms::StorageObjectPtr& object) const;

public Q_SLOTS:
  /// Refuses a blank name ("Specify a name") and stays open.
  void accept() override;

private:
  QLabel* infoLabel_;
  QLineEdit* nameEdit_;
};
