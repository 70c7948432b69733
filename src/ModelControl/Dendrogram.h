/*
 * Declares a tree panel that stands between the user and a TavriLabModel. Slots named after form
 * widgets take the user's clicks and edits, while the onModel slots take the model's reports of
 * changes. The private helpers translate between tree items and class indexes, so that selection,
 * colours and region saving can speak of the same classes. The model arrives through setModel and
 * is null until then.
 */
#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "tavri/ms/Spot.h"

class DendrogramItem;
class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class SlidableSpinBox;
class TavriLabModel;

namespace tavri::ms {
class ClusteringTree;
}

namespace Ui {
class Dendrogram;
}

/// The classes of the shown segmentation as a tree: interactive labels are split and merged
/// here, static labels renamed and recoloured; classes are hidden or highlighted through the
/// tree's selection. The results are saved as labels or regions, or pictured.
class Dendrogram : public QWidget {
  Q_OBJECT

public:
  explicit Dendrogram(QWidget* parent = nullptr);
  // Declared here and defined elsewhere because the unique_ptr can delete Ui::Dendrogram only
  // where that type is complete.
  ~Dendrogram() override;

  void setModel(TavriLabModel* model);

public Q_SLOTS:
  // Slots named on_, then object, then signal follow the pattern by which Qt's connectSlotsByName
  // finds them. Renaming a slot or its form widget alone breaks the link without a compile error.
  void on_treeWidget_clicked(const QModelIndex& index);
  void on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column);
  void on_treeWidget_itemSelectionChanged();
  void onEditorCommit();
  void on_undoButton_clicked();
  void on_mergeButton_clicked();
  void on_resetButton_clicked();
  void on_saveLabelsButton_clicked();
  void on_saveRegionButton_clicked();
  void on_colorButton_clicked();
  void on_screenshotButton_clicked();
  void on_clipboardButton_clicked();
  void on_reporTableButton_clicked();
  void onTansparencySliderValueChanged(double value);
  void onModelActiveSpotChanged(tavri::ms::Spot spot);
  void onModelExpanded(int node);
  void onModelCollapsed();
  void onModelReset();
  void onModelUndo();
  void onModelMerged(int a, int b);
  void onModelLabelsChanged();
  void onModelLabelsColorAndTransparencyChanged();
  void onModelHighlightedChanged();
  void onModelHiddenChanged();
  void onModelTransparencyChanged(float transparency);
  void onModelVisiblilityChanged(bool visible);
  void on_stateComboBox_currentTextChanged(const QString& text);
  void on_mergeComboButton_clicked();
  void on_saveAsRegionComboButton_clicked();
  void on_invertButton_clicked();
  void on_resetAllButExpandButton_clicked();
  void on_visibleButton_toggled(bool checked);

private:
  using ColorOfClass = std::function<QColor(std::size_t)>;

  void updateTree(const tavri::ms::ClusteringTree& tree);
  void buildStaticTree();
  void refreshItem(DendrogramItem* item, const std::vector<std::size_t>& sizes, const ColorOfClass& color);
  void refreshAll();
  ColorOfClass classColors() const;
  std::size_t classOfItem(const QTreeWidgetItem* item) const;
  std::vector<QTreeWidgetItem*> leafItems(QTreeWidgetItem* item) const;
  std::set<std::size_t> selectedClasses() const;
  bool hasLabels() const;
  bool isInteractive() const;
  QString state() const;
  void splitOrMergeSelected();
  void saveHighlightedAsRegion();
  void saveVisibleAsRegion();
  /// Asks for name, parent and colour, then stores the spots as a region and shows it.
  void saveSpotsAsRegion(std::vector<std::uint64_t> spots, const QString& title, const QColor& color,
                         const QString& name);
  QPixmap renderTree(const QSize& size);

  std::unique_ptr<Ui::Dendrogram> ui_;
  // The vector deletes nothing: an entry must be dropped before the item it points to is
  // destroyed.
  std::vector<DendrogramItem*> labelItems_;
  std::vector<QTreeWidgetItem*> greyedItems_;
  TavriLabModel* model_ = nullptr;
};
