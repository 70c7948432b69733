#pragma once

#include <QDialog>
#include <QModelIndex>

#include <memory>

class ActionDelegate;
class QListWidget;
class QListWidgetItem;

namespace tavri::utils::tagging {
class Dictionary;
}

namespace Ui {
class DictionaryEditor;
}

/// The modal editor of a project's tags and filters, also exchanged as ".dict" files. It
/// changes the dictionary in place; the caller saves it afterwards.
class DictionaryEditor : public QDialog {
  Q_OBJECT

public:
  explicit DictionaryEditor(QWidget* parent);
  ~DictionaryEditor() override;

  /// Shows the dictionary's tags and filters; also refreshes both lists.
  void setDictionary(std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary);

  /// Adds every tag and filter of the file under fresh ids, rules rewritten to the new ids. A
  /// file that cannot be read changes nothing and is reported in a box.
  void importFile(const QString& fileName);
  /// Writes the dictionary into the file; a failure is reported in a box.
  void exportFile(const QString& fileName);

public Q_SLOTS:
  void on_addTagButton_clicked();
  void on_tagListWidget_doubleClicked(QModelIndex index);
  void on_tagListWidget_itemChanged(QListWidgetItem* item);
  void onRemoveTagTriggered();
  void on_addFilterButton_clicked();
  void on_filterListWidget_doubleClicked(QModelIndex index);
  void on_filterListWidget_itemChanged(QListWidgetItem* item);
  void onRemoveFilterTriggered();
  void onEditFilterTriggered();
  void on_exportButton_clicked();
  void on_importButton_clicked();

private:
  void renameFromRow(QListWidgetItem* item);
  void removeFromList(QListWidget* list, ActionDelegate* delegate, const QString& title, const QString& question);
  QListWidgetItem* appendRow(QListWidget* list, const QString& name, int id);
  void showFileError(const QString& title, const QString& text);

  std::unique_ptr<Ui::DictionaryEditor> ui_;
  ActionDelegate* tagActionDelegate_;
  ActionDelegate* filterActionDelegate_;
  std::shared_ptr<tavri::utils::tagging::Dictionary> dictionary_;
};
