#pragma once

#include <QDialog>
#include <QItemSelection>
#include <QModelIndex>
#include <QVector>

class AttributeListModel;
class QTableView;
class QToolButton;
class QPushButton;
class ViewAttributeSync;

/// "Attribute Settings": the project's attributes in a table where the user adds, renames,
/// recolours, retypes, reorders and deletes them and switches their column and region group.
class AttributeEditor : public QDialog {
  Q_OBJECT

public:
  AttributeEditor(ViewAttributeSync* sync, QWidget* parent);

  bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
  void on_closeButton_clicked();
  void on_deleteAttributeButton_clicked();
  void on_addAttributeButton_clicked();
  void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
  void onSelectionChanged();
  void onItemDropped(const QModelIndex& from, const QModelIndex& to);

private:
  struct Ui {
    QTableView* tableView = nullptr;
    QToolButton* addAttributeButton = nullptr;
    QToolButton* deleteAttributeButton = nullptr;
    QPushButton* closeButton = nullptr;
  };

  void setupUi();
  void chooseColor(const QModelIndex& index);
  bool isDeletable(const QModelIndex& index) const;

  Ui ui_;
  AttributeListModel* model_;
  ViewAttributeSync* sync_;
};
