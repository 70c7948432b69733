#pragma once

#include <QDialog>

#include <memory>

class StorageDictionary;

/// The modal editor of a project's tags and filters; it changes the dictionary in place. For
/// now it shows nothing; its lists arrive with the tagging GUI.
class DictionaryEditor : public QDialog {
  Q_OBJECT

public:
  explicit DictionaryEditor(QWidget* parent);
  ~DictionaryEditor() override;

  void setDictionary(std::shared_ptr<StorageDictionary> dictionary);

private:
  std::shared_ptr<StorageDictionary> dictionary_;
};
