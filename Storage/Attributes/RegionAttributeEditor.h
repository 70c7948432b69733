#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QModelIndexList>
#include <QPoint>
#include <QString>

#include <memory>

#include "Storage/RegionTree/RegionMetaTypes.h"  // for AbstractRegionPtrList

class RegionTreeModel;
class SortedRegionTreeModel;
class ViewAttributeSync;

namespace tavri::ms {
class IStorage;
}

namespace Ui {
class RegionAttributeEditor;
}

/// "Attribute Editor": the project's regions as a spreadsheet with one column per attribute.
/// A value typed into one of several selected cells goes into all of them; Delete clears;
/// blocks copy and paste through the clipboard; the regions handed in show bold names.
class RegionAttributeEditor : public QDialog {
  Q_OBJECT

public:
  RegionAttributeEditor(std::shared_ptr<tavri::ms::IStorage> storage, ViewAttributeSync* sync,
                        tavri::ms::AbstractRegionPtrList regions, QWidget* parent);
  ~RegionAttributeEditor() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void showContextMenu(QPoint pos);
  void onBeforePropertyValueChanged();
  void onPropertyValueChanged(QModelIndex index);
  void on_addAttributeButton_clicked();
  void on_openSettings_clicked();
  void on_searchBox_textChanged(QString text);
  void on_copy_clicked();
  void on_paste_clicked();

private:
  void collapseLevelOf(const QModelIndex& index);

  std::shared_ptr<tavri::ms::IStorage> storage_;
  SortedRegionTreeModel* proxy_;
  RegionTreeModel* model_;
  std::unique_ptr<Ui::RegionAttributeEditor> ui_;
  QModelIndexList rememberedCells_;
  bool spreading_ = false;
  ViewAttributeSync* sync_;
};
