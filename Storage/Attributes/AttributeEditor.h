#pragma once

#include <QDialog>
#include <memory>
#include <QItemSelection>
#include <QModelIndex>
#include <QVector>

class AttributeListModel;
class ViewAttributeSync;

namespace Ui {
class AttributeEditor;
}

/// "Attribute Settings": the project's attributes in a table where the user adds, renames,
/// recolours, retypes, reorders and deletes them and switches their column and region group.
class AttributeEditor : public QDialog {
  Q_OBJECT

public:
  AttributeEditor(ViewAttributeSync* sync, QWidget* parent);
  ~AttributeEditor() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
  void on_closeButton_clicked();
  void on_deleteAttributeButton_clicked();
  void on_addAttributeButton_clicked();
  void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
  void onSelectionChanged();
  void onItemDropped(const QModelIndex& from, const QModelIndex& to);

private:
  void chooseColor(const QModelIndex& index);
  bool isDeletable(const QModelIndex& index) const;

  std::unique_ptr<Ui::AttributeEditor> ui_;
  AttributeListModel* model_;
  ViewAttributeSync* sync_;
};
