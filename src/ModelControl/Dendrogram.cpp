/*
 * Shows the classes of a labels model as a tree of merges and turns actions on that tree into
 * changes of the model. setModel connects the model's signals, and the answers to a change come
 * back through them: handlers here call the model, its signals lead to updateTree, refreshAll or a
 * rebuilt tree. Interactive labels get their tree from a ClusteringTree that can be split and
 * merged, other labels from a fixed merge list. Both ways fill labelItems_, whose index is the
 * class number and whose entry is the leaf for that class. Selection, highlighting, colours and
 * saving rely on it, so it must be refilled whenever items are created or deleted. The text of the
 * state combo box decides what a click or a selection does to the model.
 */
#include "src/ModelControl/Dendrogram.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QToolButton>
#include <QTreeWidget>

#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <map>

#include "Common/FileDialogs.h"
#include "Common/IconTheme.h"
#include "Common/NumberFieldGuard.h"
#include "Common/SaveImageDialog.h"
#include "Common/SlidableSpinBox.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/TableDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/ColorMapControl.h"
#include "src/ModelControl/DendrogramItem.h"
#include "src/ModelControl/fillReportTableContext.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"
#include "ui_Dendrogram.h"

namespace {

const tavri::utils::Logger dendrogramLog("Dendrogram");

// These texts are both what the user reads and the keys the handlers compare with state(), so
// entry and comparison must use the same constant.
const QString dendrogramDoNothing = "Do Nothing";
const QString dendrogramExpandMerge = "Expand / Merge";
const QString dendrogramHighlight = "Highlight";
const QString dendrogramHide = "Hide";

// A merge list whose steps name slots beyond the classes, or slots already joined away, would
// hang items twice or drop them: such a list is not used.
bool dendrogramMergeListFits(const tavri::math::clustering::MergeList& mergeList, std::size_t slotCount) {
  // Marks slots that were joined away. The lower slot of a step lives on and holds the join, the
  // higher one is spent. With 4 slots, (0,1), (2,3), (0,2) fits; (0,1), (1,2) does not, because
  // slot 1 is spent by the first step.
  std::vector<bool> used(slotCount, false);
  for (const auto& step : mergeList) {
    const std::size_t lo = std::min(step.first, step.second);
    const std::size_t hi = std::max(step.first, step.second);
    // Checking hi against the slot count covers lo too, as lo is never larger. The range test must
    // come first, since it protects the two lookups after it.
    if (hi >= slotCount || lo == hi || used[lo] || used[hi]) return false;
    used[hi] = true;
  }
  // An empty list passes as well, so callers have to treat emptiness on their own.
  return true;
}

}  // namespace

Dendrogram::Dendrogram(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::Dendrogram>()) {
  // setupUi also connects the slots named on_<widget>_<signal> by their names. Renaming a widget
  // in the form or such a slot here breaks the link without a compile error.
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this);
  // One picture per check state, each from the theme where it has one: beyond what a form holds.
  ui_->visibleButton->setIcon(IconTheme::icon(":/Toolbars/Visible", ":/Toolbars/Invisible"));
  // The classes' column fits their names; the form has no per-section resize mode.
  ui_->treeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  {
    // The first entry added to an empty combo box becomes current and signals a text change. The
    // block keeps on_stateComboBox_currentTextChanged from running during construction.
    const QSignalBlocker blocker(ui_->stateComboBox);
    ui_->stateComboBox->addItems({dendrogramDoNothing, dendrogramExpandMerge, dendrogramHighlight, dendrogramHide});
    ui_->stateComboBox->setCurrentIndex(0);
  }
  // This slot's name does not follow the by-name pattern, so it is connected by hand; qOverload
  // picks the signal that carries a double.
  connect(ui_->transparencySlider, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
          &Dendrogram::onTansparencySliderValueChanged);
}

// Defined here because destroying the unique_ptr needs the complete Ui::Dendrogram, which
// ui_Dendrogram.h supplies.
Dendrogram::~Dendrogram() = default;

// Attaches the view to a model and pulls its present state, as no signal will announce what was
// set earlier. Null detaches from model_ and returns before anything else is touched.
void Dendrogram::setModel(TavriLabModel* model) {
  if (model_ != nullptr) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_ == nullptr) return;
  LabelsModel& labels = model_->getLabelsModel();
  connect(model_, &TavriLabModel::activeSpotChanged, this, &Dendrogram::onModelActiveSpotChanged);
  // Qt::UniqueConnection keeps a second call with the same model from making a slot run twice per
  // signal. activeSpotChanged does without it because the disconnect above has just removed that
  // connection.
  connect(&labels, &LabelsModel::expanded, this, &Dendrogram::onModelExpanded, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::collapsed, this, &Dendrogram::onModelCollapsed, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::labelsChanged, this, &Dendrogram::onModelLabelsChanged, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::resetted, this, &Dendrogram::onModelReset, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::undone, this, &Dendrogram::onModelUndo, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::merged, this, &Dendrogram::onModelMerged, Qt::UniqueConnection);
  connect(&labels, &LabelsModel::highlightedChanged, this, &Dendrogram::onModelHighlightedChanged,
          Qt::UniqueConnection);
  connect(&labels, &LabelsModel::hiddenChanged, this, &Dendrogram::onModelHiddenChanged, Qt::UniqueConnection);
  ColorMapModel* colors = labels.getColorMapModel();
  connect(colors, &ColorMapModel::colorMapChanged, this, &Dendrogram::onModelLabelsColorAndTransparencyChanged,
          Qt::UniqueConnection);
  connect(colors, &ColorMapModel::manualColorsChanged, this, &Dendrogram::onModelLabelsColorAndTransparencyChanged,
          Qt::UniqueConnection);
  // The delegate belongs to the tree and not to the model, so it stays the same across calls;
  // without the unique flag each new model would add one more onEditorCommit per edit.
  connect(ui_->treeWidget->itemDelegate(), &QAbstractItemDelegate::commitData, this, &Dendrogram::onEditorCommit,
          Qt::UniqueConnection);
  onModelLabelsChanged();
  TransparencyModel* transparency = labels.getTransparencyModel();
  // Both handlers block their widget while setting it, so this first fill is not written back to
  // the model.
  onModelTransparencyChanged(transparency->getTransparency());
  onModelVisiblilityChanged(transparency->isVisible());
  connect(transparency, &TransparencyModel::transparencyChanged, this, &Dendrogram::onModelTransparencyChanged,
          Qt::UniqueConnection);
  connect(transparency, &TransparencyModel::visibleChanged, this, &Dendrogram::onModelVisiblilityChanged,
          Qt::UniqueConnection);
  ui_->colormapControl->setModel(colors);
}

// Guard for the handlers: past it, both model_ and the labels can be used. A model may be set
// while it has no labels yet.
bool Dendrogram::hasLabels() const { return model_ != nullptr && model_->getLabelsModel().getLabels() != nullptr; }

bool Dendrogram::isInteractive() const { return hasLabels() && model_->getLabelsModel().isInteractive(); }

QString Dendrogram::state() const { return ui_->stateComboBox->currentText(); }

// Rebuilds the whole view for new labels: empties the tree and the item lists, sets the buttons,
// then takes the interactive or the fixed way to build the tree. Without labels the tree stays
// empty.
void Dendrogram::onModelLabelsChanged() {
  ui_->treeWidget->clearSelection();
  {
    const QSignalBlocker blocker(ui_->treeWidget);
    ui_->treeWidget->clear();
  }
  // clear() has deleted the items, so both lists now hold dangling pointers. They must be emptied
  // before the selection handler below runs: it can change the model's hidden or highlighted
  // classes, and the handlers for those signals walk these lists.
  greyedItems_.clear();
  labelItems_.clear();
  // The tree's signals were blocked while it was cleared, so the handler is called by hand to
  // bring the buttons in line with the empty selection.
  on_treeWidget_itemSelectionChanged();

  const bool shown = hasLabels();
  const bool interactive = isInteractive();
  ui_->contentWidget->setEnabled(shown);
  ui_->resetButton->setEnabled(interactive);
  ui_->undoButton->setEnabled(interactive);
  ui_->saveLabelsButton->setEnabled(interactive);
  ui_->colorButton->setEnabled(selectedClasses().size() == 1 && !interactive);

  const int expandEntry = ui_->stateComboBox->findText(dendrogramExpandMerge, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (expandEntry >= 0) {
    const QModelIndex entry = ui_->stateComboBox->model()->index(expandEntry, 0);
    // In the combo box's standard item model this role holds the entry's item flags. Writing 0
    // leaves the entry visible but greyed and unselectable; the other value makes it available
    // again for interactive labels.
    ui_->stateComboBox->model()->setData(entry, interactive ? 33 : 0, Qt::UserRole - 1);
    // Disabling an entry does not move the box away from it. Going back to "Do Nothing" also fires
    // the text change handler, which clears hidden and highlighted classes.
    if (!interactive && ui_->stateComboBox->currentIndex() == expandEntry) {
      ui_->stateComboBox->setCurrentText(dendrogramDoNothing);
    }
  }

  if (interactive) {
    // updateTree ends with its own refresh, so this branch needs none; the static branch below has
    // to ask for it.
    if (const tavri::ms::ClusteringTree* tree = model_->getLabelsModel().getClusteringTree()) updateTree(*tree);
    ui_->treeWidget->expandAll();
    return;
  }
  if (!shown) return;
  buildStaticTree();
  onModelLabelsColorAndTransparencyChanged();
}

// Builds the tree for labels that cannot be split or merged. It creates one leaf per class number
// and then hangs the leaves under joins in the order of the merge list. Expects an empty tree and
// an empty labelItems_, as onModelLabelsChanged leaves them.
void Dendrogram::buildStaticTree() {
  LabelsModel& labels = model_->getLabelsModel();
  const LabelsModel::ClassSet& classes = labels.getClasses();
  // The count follows the largest class number, not the number of classes: {0, 2, 5} gives 6
  // items. The gaps get items too, so that an index in labelItems_ stays equal to the class
  // number. NO_CLASS is no class number and must not enter the maximum.
  std::size_t count = 0;
  for (const std::size_t c : classes) {
    if (c != LabelsModel::NO_CLASS) count = std::max(count, c + 1);
  }
  for (std::size_t c = 0; c < count; ++c) {
    auto* item = new DendrogramItem();
    // This flag is what makes a double click rename the class; on_treeWidget_itemDoubleClicked
    // tests it. Joins made below are not given it.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    labelItems_.push_back(item);
  }
  const tavri::math::clustering::MergeList mergeList = labels.getMergeList();
  const bool fits = dendrogramMergeListFits(mergeList, labelItems_.size());
  // An empty merge list is a normal case and gives the flat list without a warning.
  if (!mergeList.empty() && !fits) {
    dendrogramLog.warning() << "The merge list of the labels "
                            << labels.StorageObjectBasicInformation::getName().toStdString()
                            << " does not fit their classes; the classes are shown as a list";
  }
  if (mergeList.empty() || !fits) {
    for (DendrogramItem* item : labelItems_) ui_->treeWidget->addTopLevelItem(item);
    return;
  }
  // joined[s] is the top of the subtree that slot s stands for at this point. With leaves 0, 1, 2
  // and steps (0,1), (0,2), the first join takes leaves 0 and 1 and moves into slot 0; the second
  // takes that join and leaf 2 and becomes the root.
  std::vector<DendrogramItem*> joined = labelItems_;
  DendrogramItem* last = nullptr;
  for (const auto& step : mergeList) {
    const std::size_t lo = std::min(step.first, step.second);
    const std::size_t hi = std::max(step.first, step.second);
    auto* join = new DendrogramItem();
    join->addChild(joined[lo]);
    join->addChild(joined[hi]);
    join->setDistance(static_cast<double>(step.height));
    // The join goes into the lower slot, the same convention that dendrogramMergeListFits checks.
    // Slot hi keeps its old item, which now has a parent, and no later step may name it.
    joined[lo] = join;
    last = join;
  }
  // Classes the merge list never joins stay beside its root.
  ui_->treeWidget->addTopLevelItem(last);
  // With 4 classes and the single step (0,1), slot 0 holds the root, item 1 has a parent, and
  // items 2 and 3 are added here. A separate join, as (0,1) leaves behind after a last step (2,3),
  // is added too. Top-level items have no parent, so treeWidget() is what tells whether an item is
  // already placed.
  for (std::size_t c = 0; c < joined.size(); ++c) {
    if (joined[c] != last && joined[c]->parent() == nullptr && joined[c]->treeWidget() == nullptr) {
      ui_->treeWidget->addTopLevelItem(joined[c]);
    }
  }
  ui_->treeWidget->expandAll();
}

// Fits the existing items to the clustering tree instead of rebuilding them, so nodes that remain
// keep their expanded state. Missing nodes are added on the way down to each class, and what lies
// below a class is deleted. That serves splitting, merging, undo and reset alike.
void Dendrogram::updateTree(const tavri::ms::ClusteringTree& tree) {
  while (ui_->treeWidget->topLevelItemCount() < 2) {
    auto* item = new DendrogramItem(ui_->treeWidget);
    // The item is already in the tree when the count is read, so the first one asks for the height
    // of path {0} and the second for {1}.
    item->setDistance(tree.getHeight({ui_->treeWidget->topLevelItemCount() == 2}));
  }
  labelItems_.assign(tree.getClassCount(), nullptr);
  for (std::size_t c = 0; c < labelItems_.size(); ++c) {
    const std::vector<bool> path = tree.getPath(c);
    // A class without a path has no node; its entry stays null, which is why readers of
    // labelItems_ test for null.
    if (path.empty()) continue;
    auto* node = static_cast<DendrogramItem*>(ui_->treeWidget->topLevelItem(path[0] ? 1 : 0));
    // Each bit chooses a child: path {1,0,1} starts at the second top-level item, goes to its
    // first child and ends at that one's second child. Children are made in pairs, because a split
    // node needs both sides even if this path uses one.
    for (std::size_t j = 1; j < path.size(); ++j) {
      while (node->childCount() < 2) {
        auto* child = new DendrogramItem(node);
        // The child's path is the first j bits, which lead to node, plus its own side. For path
        // {1,0,1} at j = 1 the two children get {1,0} and {1,1}. Here too the count already
        // includes the new child.
        std::vector<bool> childPath(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(j));
        childPath.push_back(node->childCount() == 2);
        child->setDistance(tree.getHeight(childPath));
      }
      node = static_cast<DendrogramItem*>(node->child(path[j] ? 1 : 0));
    }
    labelItems_[c] = node;
    // After a merge the branch below the new class is gone.
    qDeleteAll(node->takeChildren());
  }
  refreshAll();
  if (ui_->treeWidget->selectedItems().isEmpty()) {
    ui_->mergeButton->setEnabled(false);
    ui_->saveRegionButton->setEnabled(false);
  }
}

// Returns a function from class number to colour, with highlighting worked in. The colours are
// those at the time of the call, so callers fetch a new function for each refresh.
Dendrogram::ColorOfClass Dendrogram::classColors() const {
  const LabelsModel& labels = model_->getLabelsModel();
  const LabelsModel::ClassSet& classes = labels.getClasses();
  // Without classes there is no smallest or largest one to read, and dereferencing begin() of an
  // empty set is undefined.
  if (classes.empty()) return [](std::size_t) { return QColor(Qt::black); };
  const ColorMapModel::Interval range(static_cast<double>(*classes.begin()), static_cast<double>(*classes.rbegin()));
  vtkSmartPointer<vtkColorTransferFunction> function = labels.getColorMapModel()->getHighlightedColorTransferFunction(
      range, labels.getHighlightedClasses(), labels.getHighlightColor());
  // The captured smart pointer keeps the transfer function alive after this method returns.
  return [function](std::size_t c) {
    double rgb[3];
    function->GetColor(static_cast<double>(c), rgb);
    // Components from 0 to 1 become whole numbers by cutting off the fraction: 0.5 gives 127.
    return QColor(static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255), 255);
  };
}

// Fetches sizes and colours once and hands them down the recursion, so they are not worked out
// again for each item.
void Dendrogram::refreshAll() {
  if (!hasLabels()) return;
  const std::vector<std::size_t> sizes = model_->getLabelsModel().getClassSizes();
  const ColorOfClass colors = classColors();
  for (int i = 0; i < ui_->treeWidget->topLevelItemCount(); ++i) {
    refreshItem(static_cast<DendrogramItem*>(ui_->treeWidget->topLevelItem(i)), sizes, colors);
  }
}

void Dendrogram::onModelLabelsColorAndTransparencyChanged() { refreshAll(); }

// Sets count and icon of an item and everything below it. Children come first because a join's
// count is the sum of theirs: leaves of 30 and 12 spots give 42. Joins get a crossed white box,
// leaves a box in their class colour.
void Dendrogram::refreshItem(DendrogramItem* item, const std::vector<std::size_t>& sizes, const ColorOfClass& color) {
  QPixmap pixmap(16, 16);
  if (item->childCount() > 0) {
    int count = 0;
    for (int i = 0; i < item->childCount(); ++i) {
      auto* child = static_cast<DendrogramItem*>(item->child(i));
      refreshItem(child, sizes, color);
      count += child->getCount();
    }
    pixmap.fill(Qt::white);
    // The painter ends with this block, so drawing is finished before the pixmap is copied into
    // the icon.
    QPainter painter(&pixmap);
    painter.drawLine(0, 0, 15, 15);
    painter.drawLine(0, 15, 15, 0);
    painter.drawRect(0, 0, 14, 14);
    item->setCount(count);
  } else {
    const std::size_t c = classOfItem(item);
    // Names are read from the model just for labels that are not interactive; here is also where a
    // committed rename shows up again.
    if (!isInteractive()) item->setName(model_->getLabelsModel().getClassName(c));
    // A class number beyond the size list shows a count of 0.
    item->setCount(c < sizes.size() ? static_cast<int>(sizes[c]) : 0);
    pixmap.fill(color(c));
    QPainter painter(&pixmap);
    painter.drawRect(0, 0, 14, 14);
  }
  item->setIcon(0, QIcon(pixmap));
}

// Looks the item up in labelItems_. An item that is not there gives 0, which cannot be told from
// the first class, so the result means something just for leaves.
std::size_t Dendrogram::classOfItem(const QTreeWidgetItem* item) const {
  const auto found = std::find(labelItems_.begin(), labelItems_.end(), item);
  return found == labelItems_.end() ? 0 : static_cast<std::size_t>(found - labelItems_.begin());
}

// Lets a join stand for all the classes below it; an item without children stands for itself.
std::vector<QTreeWidgetItem*> Dendrogram::leafItems(QTreeWidgetItem* item) const {
  if (item->childCount() == 0) return {item};
  std::vector<QTreeWidgetItem*> leaves;
  for (int i = 0; i < item->childCount(); ++i) {
    const std::vector<QTreeWidgetItem*> below = leafItems(item->child(i));
    leaves.insert(leaves.end(), below.begin(), below.end());
  }
  return leaves;
}

// The set counts a class once even if a join and a leaf below it are both selected: a join over 0
// and 1 together with leaf 1 gives {0, 1}.
std::set<std::size_t> Dendrogram::selectedClasses() const {
  std::set<std::size_t> classes;
  for (QTreeWidgetItem* item : ui_->treeWidget->selectedItems()) {
    for (QTreeWidgetItem* leaf : leafItems(item)) classes.insert(classOfItem(leaf));
  }
  return classes;
}

void Dendrogram::onModelHiddenChanged() {
  if (!hasLabels()) return;
  const LabelsModel& labels = model_->getLabelsModel();
  const std::size_t classes = labels.getClasses().size();
  const std::size_t hidden = labels.getHiddenClasses().size();
  // Merging needs at least two visible classes: 5 classes with 4 hidden leave one, so the button
  // is off. The min keeps the unsigned subtraction from wrapping around if more classes are hidden
  // than exist.
  const bool mergeVisible = isInteractive() && classes - std::min(classes, hidden) > 1;
  ui_->mergeComboButton->setEnabled(mergeVisible);
  ui_->mergeComboButton->setToolTip(mergeVisible ? "Merge all visible labels" : QString());
  // True if some but not all classes are hidden. With none hidden or all hidden, the save and
  // invert buttons are off.
  const bool someHidden = hidden > 0 && hidden < classes;
  ui_->saveAsRegionComboButton->setEnabled(someHidden);
  ui_->saveAsRegionComboButton->setToolTip(someHidden ? "Save all visible labels as one region" : QString());
  ui_->invertButton->setEnabled(someHidden);
  {
    // Blocks the tree's item model, so recolouring does not send a change signal per item. The
    // view hears nothing of it, hence the explicit viewport update afterwards.
    const QSignalBlocker blocker(ui_->treeWidget->model());
    // Takes back the grey of the last call before greying the present classes; otherwise a class
    // shown again would stay grey.
    for (QTreeWidgetItem* item : greyedItems_) item->setForeground(0, QBrush(Qt::black));
    greyedItems_.clear();
    for (const std::size_t c : labels.getHiddenClasses()) {
      if (c >= labelItems_.size() || labelItems_[c] == nullptr) continue;
      labelItems_[c]->setForeground(0, QBrush(Qt::lightGray));
      greyedItems_.push_back(labelItems_[c]);
    }
  }
  ui_->treeWidget->viewport()->update();
  refreshAll();
}

// Brings the tree's selection in line with the model's highlighted classes. It sets the same combo
// buttons as onModelHiddenChanged, but by the highlighted classes.
void Dendrogram::onModelHighlightedChanged() {
  if (!hasLabels()) return;
  const LabelsModel& labels = model_->getLabelsModel();
  const std::size_t highlighted = labels.getHighlightedClasses().size();
  const bool merge = isInteractive() && highlighted > 1;
  ui_->mergeComboButton->setEnabled(merge);
  ui_->mergeComboButton->setToolTip(merge ? "Merge highlighted labels" : QString());
  ui_->saveAsRegionComboButton->setEnabled(highlighted > 0);
  ui_->saveAsRegionComboButton->setToolTip(highlighted > 0 ? "Save highlighted labels as region" : QString());
  ui_->invertButton->setEnabled(highlighted > 0);
  {
    // Selecting items would otherwise run on_treeWidget_itemSelectionChanged, which in the
    // Highlight state clears and sets the highlighting again and so would end up back here.
    const QSignalBlocker blocker(ui_->treeWidget);
    ui_->treeWidget->clearSelection();
    for (const std::size_t c : labels.getHighlightedClasses()) {
      if (c < labelItems_.size() && labelItems_[c] != nullptr) labelItems_[c]->setSelected(true);
    }
  }
  refreshAll();
}

// Carries a selection over to the model. Buttons are updated in any state, but classes are
// highlighted or hidden just in the two states named for it.
void Dendrogram::on_treeWidget_itemSelectionChanged() {
  ui_->saveRegionButton->setEnabled(!ui_->treeWidget->selectedItems().isEmpty());
  const std::set<std::size_t> selected = selectedClasses();
  ui_->mergeButton->setEnabled(selected.size() >= 2 && isInteractive());
  ui_->colorButton->setEnabled(selected.size() == 1 && hasLabels() && !isInteractive());
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  // The model's signals replace the selection: collect the classes first.
  std::vector<std::size_t> chosen;
  for (QTreeWidgetItem* item : ui_->treeWidget->selectedItems()) {
    for (QTreeWidgetItem* leaf : leafItems(item)) chosen.push_back(classOfItem(leaf));
  }
  if (state() == dendrogramHighlight) {
    // Clearing first makes the selection replace the earlier highlighting instead of adding to it;
    // hiding below works the same way.
    labels.clearHighlighted();
    for (const std::size_t c : chosen) labels.highlight(c);
  } else if (state() == dendrogramHide) {
    labels.clearHidden();
    for (const std::size_t c : chosen) labels.hide(c);
  }
}

void Dendrogram::on_stateComboBox_currentTextChanged(const QString& text) {
  // Both sets are dropped on a switch, so classes hidden in one state do not linger in another
  // whose buttons no longer act on them.
  if (model_ != nullptr) {
    model_->getLabelsModel().clearHidden();
    model_->getLabelsModel().clearHighlighted();
  }
  ui_->resetAllButExpandButton->setEnabled(text == dendrogramHighlight || text == dendrogramHide);
}

// One class is split; several are merged at the node where their paths part.
void Dendrogram::splitOrMergeSelected() {
  LabelsModel& labels = model_->getLabelsModel();
  const std::set<std::size_t> selected = selectedClasses();
  // The tree is not touched here: the model signals the change, and onModelExpanded or
  // onModelCollapsed then updates the items.
  if (selected.size() == 1) {
    labels.expand(*selected.begin());
    return;
  }
  if (selected.size() < 2) return;
  const tavri::ms::ClusteringTree* tree = labels.getClusteringTree();
  if (tree == nullptr) return;
  // Starts with one full path and cuts it to the part shared with each other path. {0,1,0} and
  // {0,1,1} leave {0,1}; a further {0,0} leaves {0}.
  std::vector<bool> prefix = tree->getPath(*selected.begin());
  for (const std::size_t c : selected) {
    const std::vector<bool> path = tree->getPath(c);
    std::size_t common = 0;
    while (common < prefix.size() && common < path.size() && prefix[common] == path[common]) ++common;
    prefix.resize(common);
  }
  // An empty prefix means the classes already part at the top, as {0,1} and {1} do; then nothing
  // is merged.
  if (!prefix.empty()) labels.collapse(prefix);
}

// The index is unused because the work follows the selection. That lets onModelActiveSpotChanged
// call this with an invalid index.
void Dendrogram::on_treeWidget_clicked(const QModelIndex& /*index*/) {
  if (state() != dendrogramExpandMerge || !isInteractive()) return;
  splitOrMergeSelected();
}

void Dendrogram::on_treeWidget_itemDoubleClicked(QTreeWidgetItem* item, int /*column*/) {
  // In the Expand / Merge state the first click of a double click has already acted, so a second
  // split or merge is held back.
  if (item == nullptr || state() == dendrogramExpandMerge || !hasLabels()) return;
  if ((item->flags() & Qt::ItemIsEditable) != 0) {
    // Puts the model's name into the cell first, so the editor opens with that name. The end of
    // the edit arrives in onEditorCommit.
    item->setText(0, model_->getLabelsModel().getClassName(classOfItem(item)));
    ui_->treeWidget->editItem(item, 0);
    return;
  }
  if (!isInteractive()) return;
  splitOrMergeSelected();
}

void Dendrogram::onModelExpanded(int node) {
  // Must run before labelItems_ is read, because it refills that list with the leaves after the
  // split.
  if (const tavri::ms::ClusteringTree* tree = model_->getLabelsModel().getClusteringTree()) updateTree(*tree);
  // The sign is tested before the cast, since a negative number would turn into a huge index.
  // Opening the parent makes both halves of the split visible.
  if (node >= 0 && static_cast<std::size_t>(node) < labelItems_.size() && labelItems_[node] != nullptr &&
      labelItems_[node]->parent() != nullptr) {
    labelItems_[node]->parent()->setExpanded(true);
  }
}

void Dendrogram::onModelCollapsed() {
  if (const tavri::ms::ClusteringTree* tree = model_->getLabelsModel().getClusteringTree()) updateTree(*tree);
}

// Undo and merge need nothing of their own, as updateTree compares against the whole clustering
// tree and not against a single step.
void Dendrogram::onModelUndo() { onModelCollapsed(); }

void Dendrogram::onModelMerged(int /*a*/, int /*b*/) { onModelCollapsed(); }

void Dendrogram::onModelReset() {
  onModelCollapsed();
  ui_->treeWidget->expandAll();
}

void Dendrogram::on_mergeButton_clicked() {
  if (model_ != nullptr) model_->getLabelsModel().mergeClasses(selectedClasses());
}

void Dendrogram::on_mergeComboButton_clicked() {
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  if (state() == dendrogramHighlight) {
    labels.mergeClasses(labels.getHighlightedClasses());
  } else if (state() == dendrogramHide) {
    LabelsModel::ClassSet visible;
    // set_difference needs both ranges sorted, which the ordered class sets provide. Classes
    // {0,1,2,3} with {1} hidden merge {0,2,3}.
    std::set_difference(labels.getClasses().begin(), labels.getClasses().end(), labels.getHiddenClasses().begin(),
                        labels.getHiddenClasses().end(), std::inserter(visible, visible.end()));
    if (!visible.empty()) labels.mergeClasses(visible);
  }
}

void Dendrogram::on_invertButton_clicked() {
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  const bool highlight = state() == dendrogramHighlight;
  if (!highlight && state() != dendrogramHide) return;
  // A reference into the model, so the result is collected in a set of its own before the setter
  // replaces what is referred to. Classes {0,1,2,3} with {1} highlighted become {0,2,3}.
  const LabelsModel::ClassSet& current = highlight ? labels.getHighlightedClasses() : labels.getHiddenClasses();
  LabelsModel::ClassSet inverted;
  std::set_difference(labels.getClasses().begin(), labels.getClasses().end(), current.begin(), current.end(),
                      std::inserter(inverted, inverted.end()));
  if (highlight) {
    labels.setHighlightedClasses(inverted);
  } else {
    labels.setHiddenClasses(inverted);
  }
}

void Dendrogram::on_resetAllButExpandButton_clicked() {
  if (model_ == nullptr) return;
  if (state() == dendrogramHighlight) model_->getLabelsModel().clearHighlighted();
  if (state() == dendrogramHide) model_->getLabelsModel().clearHidden();
}

void Dendrogram::on_resetButton_clicked() {
  if (model_ != nullptr) model_->getLabelsModel().reset(2);
}

void Dendrogram::on_undoButton_clicked() {
  if (model_ != nullptr) model_->getLabelsModel().undo();
}

// The delegate's signal names the editor widget and not the item, so the item is taken from the
// tree's current one. An empty name is ignored and the model keeps the old one.
void Dendrogram::onEditorCommit() {
  if (!hasLabels()) return;
  auto* item = static_cast<DendrogramItem*>(ui_->treeWidget->currentItem());
  if (item == nullptr || item->getName().isEmpty()) return;
  model_->getLabelsModel().setClassName(classOfItem(item), item->getName());
  refreshItem(item, model_->getLabelsModel().getClassSizes(), classColors());
}

void Dendrogram::on_colorButton_clicked() {
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  // Stores the present colour of each class through setClassColor. This happens before the dialog
  // opens, so it stands even when the dialog is cancelled.
  for (const std::size_t c : labels.getClasses()) labels.setClassColor(c, labels.getClassColor(c));
  const std::size_t c = classOfItem(ui_->treeWidget->currentItem());
  QColorDialog dialog(labels.getClassColor(c), this);
  if (prompts().exec(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid()) return;
  labels.setClassColor(c, dialog.selectedColor());
}

void Dendrogram::onModelActiveSpotChanged(tavri::ms::Spot spot) {
  // Without Ctrl a picked spot replaces the selection, with Ctrl it adds to it. Clearing comes
  // before the checks below, so picking no spot also deselects.
  if ((QApplication::keyboardModifiers() & Qt::ControlModifier) == 0) ui_->treeWidget->clearSelection();
  if (!hasLabels() || spot == tavri::ms::NO_SPOT) return;
  LabelsModel& labels = model_->getLabelsModel();
  // While the labels are invisible, picking a spot selects no class.
  if (!labels.getTransparencyModel()->isVisible()) return;
  const std::size_t c = labels.getClassOfSpot(spot);
  if (c == LabelsModel::NO_CLASS || c >= labelItems_.size() || labelItems_[c] == nullptr) return;
  labelItems_[c]->setSelected(true);
  // Selecting in code is no click, so the click handler is called here. In the Expand / Merge
  // state a spot thus splits its class, and a second one with Ctrl merges the two classes.
  on_treeWidget_clicked(QModelIndex());
}

void Dendrogram::on_visibleButton_toggled(bool checked) {
  // The button is checked when the labels are hidden, so the value is inverted here and again in
  // onModelVisiblilityChanged.
  if (model_ != nullptr) model_->getLabelsModel().getTransparencyModel()->setVisible(!checked);
}

void Dendrogram::onModelVisiblilityChanged(bool visible) {
  const QSignalBlocker blocker(ui_->visibleButton);
  ui_->visibleButton->setChecked(!visible);
}

void Dendrogram::onTansparencySliderValueChanged(double value) {
  if (model_ != nullptr) model_->getLabelsModel().getTransparencyModel()->setTransparency(static_cast<float>(value));
}

void Dendrogram::onModelTransparencyChanged(float transparency) {
  // The spin box rounds to its decimals; unblocked, that rounded value would be sent back to the
  // model.
  const QSignalBlocker blocker(ui_->transparencySlider);
  ui_->transparencySlider->setValue(static_cast<double>(transparency));
}

// Stores the present cut of the clustering tree as new labels, with the merge list of the classes,
// their origin, colours and names. Nothing is created if the dialog is cancelled.
void Dendrogram::on_saveLabelsButton_clicked() {
  if (!isInteractive()) return;
  LabelsModel& labels = model_->getLabelsModel();
  const tavri::ms::ClusteringTree* tree = labels.getClusteringTree();
  const std::shared_ptr<tavri::ms::IStorage>& storage = model_->getStorage();
  if (tree == nullptr || !storage) return;
  SaveStorageObjectDialog dialog(storage, this);
  dialog.setWindowTitle("Enter Labels Name");
  dialog.setName("ManualClassLabels");
  dialog.setNamePlaceholderText("Please enter Labels name here");
  if (prompts().exec(dialog) != QDialog::Accepted) return;

  const tavri::ms::SpotList& spotList = labels.getSpots();
  // Runs parallel to spotList: entry i is the class of spot i, so each spot must add an entry,
  // even one without a class.
  std::vector<std::uint64_t> classOfSpot;
  classOfSpot.reserve(spotList.size());
  std::set<std::size_t> classes;
  for (const std::uint64_t spot : spotList) {
    const std::size_t c = labels.getClassOfSpot(spot);
    // The view's mark for "no class" is translated into the one used by stored labels. Such spots
    // do not enter the set of classes, so no colour or name is written for them.
    classOfSpot.push_back(c == LabelsModel::NO_CLASS ? tavri::ms::Labels::kNoLabel : c);
    if (c != LabelsModel::NO_CLASS) classes.insert(c);
  }
  const std::shared_ptr<tavri::ms::Labels> created = storage->addMergedLabels(
      tavri::ms::ObjectName(dialog.getName().toStdString()), classOfSpot, spotList.toVector(),
      tree->getMergeListOfClasses());
  // The labels model names only regions in its full name; the shown labels' name says where
  // the new ones come from.
  created->setMetaValue("Created from name", labels.StorageObjectBasicInformation::getName().toStdString());
  dialog.saveMetaInformation(created);
  created->setMetaValue("Created from id", labels.getLabels()->getId());
  created->load();

  tavri::ms::MetaInformation record;
  for (const std::size_t c : classes) {
    record.setValue(QString("ColorOfClass%0").arg(c).toStdString(), labels.getClassColor(c).name().toStdString());
    QStringList bits;
    // Keys use the class number from 0, the name counts from 1 and adds the path: class 2 at path
    // {1,0} is stored under NameOfClass2 as "3 (1-0)".
    for (const bool bit : tree->getPath(c)) bits.push_back(bit ? "1" : "0");
    record.setValue("NameOfClass" + std::to_string(c),
                    QString("%1 (%2)").arg(c + 1).arg(bits.join("-")).toStdString());
  }
  created->setMetaInformation(record);
}

void Dendrogram::on_saveRegionButton_clicked() {
  if (!hasLabels()) return;
  const std::set<std::size_t> classes = selectedClasses();
  if (classes.empty()) return;
  LabelsModel& labels = model_->getLabelsModel();
  const std::vector<std::size_t>& values = labels.getLabelVector();
  const tavri::ms::SpotList& spotList = labels.getSpots();
  std::vector<std::uint64_t> spots;
  // Label values and spots are parallel lists; stopping at the shorter one keeps both lookups in
  // range.
  for (std::size_t i = 0; i < values.size() && i < spotList.size(); ++i) {
    if (classes.count(values[i]) != 0) spots.push_back(spotList[i]);
  }
  // The smallest selected class lends the region its colour and suggested name, also when several
  // classes are saved together.
  const std::size_t first = *classes.begin();
  saveSpotsAsRegion(std::move(spots), "Save selected Labels as Region", labels.getClassColor(first),
                    labels.getClassName(first));
}

void Dendrogram::on_saveAsRegionComboButton_clicked() {
  if (state() == dendrogramHighlight) saveHighlightedAsRegion();
  if (state() == dendrogramHide) saveVisibleAsRegion();
}

void Dendrogram::saveHighlightedAsRegion() {
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  const LabelsModel::ClassSet& highlighted = labels.getHighlightedClasses();
  if (highlighted.empty()) return;
  std::vector<std::uint64_t> spots;
  for (const std::uint64_t spot : labels.getSpots()) {
    if (highlighted.count(labels.getClassOfSpot(spot)) != 0) spots.push_back(spot);
  }
  // The empty name means that the dialog opens without a suggestion, since the region may cover
  // several classes.
  saveSpotsAsRegion(std::move(spots), "Save highlighted Labels as Region", labels.getClassColor(*highlighted.begin()),
                    QString());
}

void Dendrogram::saveVisibleAsRegion() {
  if (!hasLabels()) return;
  LabelsModel& labels = model_->getLabelsModel();
  const LabelsModel::ClassSet& hidden = labels.getHiddenClasses();
  std::vector<std::uint64_t> spots;
  // NO_CLASS serves as the start of the minimum, which works as long as it is larger than any
  // class number. If it is still there after the loop, no spot was visible and class 0 gives the
  // colour.
  std::size_t firstVisible = LabelsModel::NO_CLASS;
  for (const std::uint64_t spot : labels.getSpots()) {
    const std::size_t c = labels.getClassOfSpot(spot);
    if (c == LabelsModel::NO_CLASS || hidden.count(c) != 0) continue;
    spots.push_back(spot);
    firstVisible = std::min(firstVisible, c);
  }
  // The colour of the smallest class saved, as for selected and highlighted classes.
  const QColor color = firstVisible == LabelsModel::NO_CLASS ? labels.getClassColor(0) : labels.getClassColor(firstVisible);
  saveSpotsAsRegion(std::move(spots), "Save visible Labels as Region", color, QString());
}

// Common last step of the three ways to save a region: asks for name, colour and parent, then
// creates the region. It uses model_ without a test, so callers must have checked hasLabels().
void Dendrogram::saveSpotsAsRegion(std::vector<std::uint64_t> spots, const QString& title, const QColor& color,
                                   const QString& name) {
  const std::shared_ptr<tavri::ms::IStorage>& storage = model_->getStorage();
  if (!storage) return;
  const tavri::ms::SpotList spotList(std::move(spots));
  SaveStorageObjectDialog dialog(storage->getRootRegion(), this);
  dialog.setWindowTitle(title);
  dialog.setInfoText("Enter a name for the new Region");
  dialog.setNamePlaceholderText("Enter a name");
  dialog.setRequiredSpots(spotList.toVector());
  dialog.setColor(color);
  if (!name.isEmpty()) dialog.setName(name);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // The cast gives null if the selection in the dialog is not a region; then nothing is created.
  const auto parent = std::dynamic_pointer_cast<tavri::ms::Region>(dialog.getSelectedRegion());
  if (!parent) return;
  const std::shared_ptr<tavri::ms::Region> region =
      parent->createSubRegion(tavri::ms::ObjectName(dialog.getName().toStdString()).toString(), spotList);
  region->setMetaValue("Created from name", model_->getLabelsModel().StorageObjectBasicInformation::getName().toStdString());
  region->setColor(dialog.getColor().name().toStdString());
  // The new region is also entered in the model's list of regions, besides being created under its
  // parent.
  model_->getRegions().add()->setRegion(region);
}

void Dendrogram::on_reporTableButton_clicked() {
  if (model_ == nullptr || !model_->getStorage()) return;
  TableDialog dialog(this);
  dialog.setContext(fillSegmentationReportTableContext(*model_, model_->getLabelsModel().getLabels()));
  dialog.showOnlyTab(1);
  prompts().exec(dialog);
}

// Draws the tree into a pixmap. The horizontal scroll bar is switched off to keep it out of the
// picture and stays off on return, so each caller must switch it back on after use.
QPixmap Dendrogram::renderTree(const QSize& size) {
  ui_->treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPixmap pixmap(size);
  ui_->treeWidget->render(&pixmap, QPoint(0, 0), QRegion(QRect(QPoint(0, 0), size)),
                         QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return pixmap;
}

void Dendrogram::on_screenshotButton_clicked() {
  SaveImageDialog resolution(this);
  const QRect visible = ui_->treeWidget->visibleRegion().boundingRect();
  resolution.setResolution(visible.width(), visible.height());
  if (prompts().exec(resolution) != QDialog::Accepted) return;
  const QSize target(resolution.getWidth(), resolution.getHeight());
  // The tree is drawn at its own size and the picture is then stretched to the chosen one.
  // Proportions are not kept: 300 x 400 saved as 600 x 400 becomes twice as wide.
  const QPixmap picture = renderTree(ui_->treeWidget->size())
                              .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QString file = getSaveFileNameWithLastDir(this, "Select File Name", QString(), QString(),
                                                  "PNG File (*.png);;JPEG File (*.jpg);;TIFF File (*.tiff);;SVG File (*.svg)");
  QString error;
  // An empty name means the file dialog was cancelled. The method does not return here, because
  // the scroll bar still has to be restored below.
  if (!file.isEmpty()) {
    // The suffix of the file name decides the format, not the filter picked in the dialog;
    // QImageWriter goes by the suffix too.
    if (QFileInfo(file).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
      QFile out(file);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString();
      } else {
        QSvgGenerator generator;
        generator.setOutputDevice(&out);
        // Read back at the SVG's usual 90 dpi, the picture has the chosen pixel size.
        generator.setResolution(90);
        generator.setSize(target);
        // With the view box equal to the size, one drawing unit is one pixel of the target, so the
        // picture fills the page exactly.
        generator.setViewBox(QRect(QPoint(0, 0), target));
        QPainter painter;
        if (!painter.begin(&generator)) {
          error = "The SVG picture could not be started.";
        } else {
          painter.drawPixmap(0, 0, picture);
          painter.end();
        }
        out.close();
        // Checked after close(), because buffered data may reach the disk only then. An earlier
        // error is kept as the more telling one.
        if (error.isEmpty() && out.error() != QFileDevice::NoError) error = out.errorString();
      }
    } else {
      QImageWriter writer(file);
      if (!writer.write(picture.toImage())) error = writer.errorString();
    }
  }
  ui_->treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (!error.isEmpty()) {
    dendrogramLog.error() << "Unable to save screenshot " << file.toStdString() << ": " << error.toStdString();
    prompts().warning(this, "Warning", "Unable to save screenshot:\r\n" + file);
  }
}

void Dendrogram::on_clipboardButton_clicked() {
  const QPixmap picture = renderTree(ui_->treeWidget->rect().size());
  QApplication::clipboard()->setPixmap(picture);
  // Undoes what renderTree did to the scroll bar.
  ui_->treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
