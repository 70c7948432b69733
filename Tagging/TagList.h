#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <set>

class QListWidgetItem;

namespace tavri::utils::tagging {
class Dictionary;
}

namespace Ui {
class TagList;
}

/// A checkable list of the tags of a dictionary, sorted by name, with a plus button that adds
/// a tag. Rows may also be partially checked (tags that only some edited objects carry).
class TagList : public QWidget {
  Q_OBJECT

public:
  explicit TagList(QWidget* parent);
  ~TagList() override;

  /// Refills the list; checked ids that the new dictionary also holds stay checked.
  void setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary);
  const std::shared_ptr<tavri::utils::tagging::Dictionary>& getDictionary() const { return dictionary_; }

  std::set<std::int32_t> getCheckedTags() const;
  /// Partially checked rows are in neither set.
  std::set<std::int32_t> getUncheckedTags() const;
  /// Checks the rows with these ids; other rows keep their state.
  void setCheckedTags(std::set<std::int32_t> ids);
  /// The rows then cycle through all three states.
  void setPartiallyCheckedTags(std::set<std::int32_t> ids);

  /// The timer that ends the click block after a row change (60 ms); tests fire it themselves.
  QTimer& getBlockTimer() { return blockTimer_; }

Q_SIGNALS:
  /// A row's check state or name changed.
  void selectionChanged();

public Q_SLOTS:
  void on_editButton_clicked();
  void on_tagList_itemChanged(QListWidgetItem* item);
  void on_tagList_itemClicked(QListWidgetItem* item);
  void releaseBlock();

private:
  std::unique_ptr<Ui::TagList> ui_;
  std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary_;
  // A check-box click changes the row and then reports a click: the block keeps that click
  // from toggling the row back.
  bool clickBlock_ = false;
  QTimer blockTimer_;
};
