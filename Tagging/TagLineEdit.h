#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <set>

class QLineEdit;
class StorageDictionary;

/// The compact line of the chosen tags of an object. For now it shows the names of the chosen
/// tags, read-only; the pop-up list to change them arrives with the tagging GUI.
class TagLineEdit : public QWidget {
  Q_OBJECT

public:
  explicit TagLineEdit(QWidget* parent);
  ~TagLineEdit() override;

  void setDictionary(std::shared_ptr<StorageDictionary> dictionary);
  std::set<std::int32_t> getSelectedTags() const { return selected_; }
  /// Chooses exactly these tags.
  void setSelectedTags(const std::set<std::int32_t>& tags);

private:
  void showTags();

  std::shared_ptr<StorageDictionary> dictionary_;
  std::set<std::int32_t> selected_;
  QLineEdit* line_;
};
