#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "tavri/ms/StorageObject.h"

class MetaInformationTreeModel;
class QSortFilterProxyModel;
class StorageDictionary;

namespace Ui {
class EditStorageObjectDialog;
}

/// Edits one stored object in place: name, tags, comments, a region's colour and the user keys
/// of its meta information; shows its description, type and id. OK writes everything in a
/// fixed order; Cancel writes nothing. A failed write is shown and the dialog stays open.
class EditStorageObjectDialog : public QDialog {
  Q_OBJECT

public:
  EditStorageObjectDialog(tavri::ms::StorageObjectPtr object, QWidget* parent);
  ~EditStorageObjectDialog() override;

  void focusNameEdit();

public Q_SLOTS:
  void onTreeViewSelectionChanged();
  void on_addKeyButton_clicked();
  void on_removeKeyButton_clicked();
  void onColorButtonClicked();
  /// Attribute names are unique in any letter case; other names only need to be non-blank.
  bool isValidName(std::string name);
  void accept() override;

private:
  /// Steps 4 to 8 of OK: meta information, tags, comments, name, colour.
  void writeChanges(const std::string& name);

  std::unique_ptr<Ui::EditStorageObjectDialog> ui_;
  tavri::ms::StorageObjectPtr object_;
  MetaInformationTreeModel* metaModel_ = nullptr;
  QSortFilterProxyModel* metaProxy_ = nullptr;
  std::shared_ptr<StorageDictionary> dictionary_;
  std::string color_;
};
