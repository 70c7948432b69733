#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/Model/ColormapAndTransparencyModel.h"
#include "src/Model/ModelsBase.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "tavri/math/clustering/MergeList.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms {
class ClusteringTree;
class InteractiveLabels;
class Labels;
}  // namespace tavri::ms

/// The segmentation the user looks at: one stored labels object with its classes, their
/// colours and names (kept with the labels in the project), the hidden and highlighted classes
/// and the highlight colour. Interactive labels can be expanded, collapsed, merged, reset and
/// undone; the operations that led to their classes are kept in the labels' "State".
class LabelsModel : public ModelsBase, public ColormapAndTransparencyModel, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  using ClassSet = std::set<std::size_t>;
  /// The class of a spot that has none (the labels' own no-label value, -1).
  static constexpr std::size_t NO_CLASS = std::numeric_limits<std::size_t>::max();

  LabelsModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  /// Stores the interactive labels' operations into them first.
  ~LabelsModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  /// An "ID" the project does not know shows a warning and leaves the model without labels.
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Shows the labels (none: no labels); the labels already shown change nothing. Resets the
  /// colour map to "Jet", or "Manual" when every class has a stored colour, and empties the
  /// hidden and highlighted classes. Labels that cannot be loaded leave the model without
  /// labels, and the error passes on.
  void setLabels(const std::shared_ptr<tavri::ms::Labels>& labels);
  std::shared_ptr<tavri::ms::Labels> getLabels() const { return labels_; }
  bool isInteractive() const;

  /// The distinct class values; values at or above the number of spots count as unlabelled.
  const ClassSet& getClasses() const { return classes_; }
  const tavri::ms::SpotList& getSpots() const { return spots_; }
  /// NO_CLASS for a spot without a class.
  std::size_t getClassOfSpot(std::uint64_t spot) const;
  /// Entry c counts the spots of class c, up to the largest class; empty without classes.
  std::vector<std::size_t> getClassSizes() const;
  /// The class of every spot in the labels' spot order (NO_CLASS for none); empty without labels.
  const std::vector<std::size_t>& getLabelVector() const { return labelVector_; }
  /// Empty without labels.
  tavri::math::clustering::MergeList getMergeList() const;
  /// None unless interactive labels are shown.
  tavri::ms::ClusteringTree* getClusteringTree() const;

  /// In "Manual" the manual colour of that number (invalid beyond the list), otherwise the
  /// map's colour spread over the classes.
  QColor getClassColor(std::size_t classValue) const;
  /// Stores the colour with the labels and switches to "Manual", keeping the colours shown
  /// for the other classes. Needs labels.
  void setClassColor(std::size_t classValue, const QColor& color);
  QString getClassName(std::size_t classValue) const;
  /// Stored with the labels; an empty name is not stored. Needs labels.
  void setClassName(std::size_t classValue, const QString& name);

  /// NO_CLASS is ignored; a class already hidden is announced again.
  void hide(std::size_t classValue);
  void highlight(std::size_t classValue);
  void setHiddenClasses(const ClassSet& classes);
  void setHighlightedClasses(const ClassSet& classes);
  void clearHidden();
  void clearHighlighted();
  const ClassSet& getHiddenClasses() const { return hidden_; }
  const ClassSet& getHighlightedClasses() const { return highlighted_; }
  /// Announced as a change of the highlighted classes, so that the views repaint.
  void setHighlightColor(const QColor& color);
  const QColor& getHighlightColor() const { return highlightColor_; }

  // The class tree's operations; they do nothing unless interactive labels are shown. Each
  // takes the classes again and empties the hidden and highlighted sets.
  /// Splits the class; a refusal is shown in a message box.
  void expand(std::size_t node);
  /// Makes the sub-tree reached from the working root along the path (true: right child) one
  /// class; a refusal is shown in a message box.
  void collapse(const std::vector<bool>& path);
  /// A refusal is shown in a message box; merged(a, b) is announced either way.
  void merge(std::size_t a, std::size_t b);
  /// Merges every chosen class into the smallest, the others in descending order. All the
  /// classes at once are refused in a message box.
  void mergeClasses(ClassSet classes);
  /// Back to the tree of the merge list cut into that many classes. A refusal of the tree
  /// passes on, with the classes taken from where the tree stopped.
  void reset(std::size_t node);
  /// Drops the last operation.
  void undo();

public Q_SLOTS:
  void clear() override;
  /// False when the labels shown have left the project (the model is then cleared).
  bool update() override;

Q_SIGNALS:
  void nameChanged();
  void labelsChanged();
  void highlightedChanged(LabelsModel::ClassSet highlighted);
  void hiddenChanged(LabelsModel::ClassSet hidden);
  void expanded(int node);
  void undone();
  void resetted(int node);
  void merged(int a, int b);
  void collapsed();

private:
  tavri::ms::InteractiveLabels* interactive() const;
  void takeClasses();
  QColor mapColor(std::size_t classValue) const;
  void readManualColors();
  void storeStateInLabels();
  void replayState(const std::string& text);
  void finishTreeOperation();
  void emitHidden();
  void emitHighlighted();

  std::shared_ptr<tavri::ms::Labels> labels_;
  tavri::ms::SpotList spots_;
  QColor highlightColor_ = Qt::white;
  ClassSet hidden_;
  ClassSet highlighted_;
  ClassSet classes_;
  // The class of every spot, taken with the classes: views and counts read it often, and each
  // look-up in the labels searches their spot index.
  std::vector<std::size_t> labelVector_;
};
