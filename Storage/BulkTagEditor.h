#pragma once

#include <QDialog>

#include <memory>
#include <vector>

class StorageDictionary;
class TagList;

namespace tavri::ms {
class StorageObject;
}

namespace Ui {
class BulkTagEditor;
}

/// The modal dialog that sets the tags of several stored objects at once: tags all of them
/// carry are checked, tags only some carry partially checked and left as they are on Save.
class BulkTagEditor : public QDialog {
  Q_OBJECT

public:
  explicit BulkTagEditor(QWidget* parent);
  ~BulkTagEditor() override;

  /// At least one object; the project's dictionary is read anew from the first one's storage.
  void setObjects(std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects);
  /// Writes the tags of every object and saves the dictionary.
  void accept() override;

  TagList& getTagList();

private:
  std::unique_ptr<Ui::BulkTagEditor> ui_;
  std::vector<std::shared_ptr<tavri::ms::StorageObject>> objects_;
  std::shared_ptr<StorageDictionary> dictionary_;
};
