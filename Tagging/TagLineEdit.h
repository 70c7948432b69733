#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <set>

class TagList;

namespace tavri::utils::tagging {
class Dictionary;
}

namespace Ui {
class TagLineEdit;
}

/// A read-only line with the names of the chosen tags and a button that opens a tag list as a
/// pop-up under it.
class TagLineEdit : public QWidget {
  Q_OBJECT

public:
  explicit TagLineEdit(QWidget* parent);
  ~TagLineEdit() override;

  void setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary);
  std::set<std::int32_t> getSelectedTags() const;
  /// The line follows through the list's change signal.
  void setSelectedTags(std::set<std::int32_t> ids);
  TagList& getPopup() { return *popup_; }

  /// A press on the line opens or closes the pop-up as the button does.
  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void on_addButton_clicked();
  void onListSelectionChanged();

private:
  std::unique_ptr<Ui::TagLineEdit> ui_;
  TagList* popup_;
};
