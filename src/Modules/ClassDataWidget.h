#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>


namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms
namespace Ui {
class ClassDataWidget;
}
class QAbstractItemModel;
class RegionTreeModel;
class RegionTreeView;
class SignalBlocker;

/// One class of regions: its name, its colour and a region tree in which the user checks the
/// regions that make it up. Regions of other classes are shown in the tree but cannot be checked.
class ClassDataWidget : public QWidget {
  Q_OBJECT

public:
  explicit ClassDataWidget(QWidget* parent);
  ~ClassDataWidget() override;

  QString getName() const;
  /// The colour as a colour name ("#rrggbb" or as the region stores it); empty until one is set.
  QString getColor() const { return color_; }
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> getCheckedRegions() const;

  void setName(const QString& name);
  void setColor(const QString& colorName);
  /// Whether the user may change name and colour; the automatic name follows only while he may.
  void setEditable(bool editable);
  void setPropertiesVisible(bool visible);
  /// These regions' rows stay visible, disabled.
  void setExcludedRegions(const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions);
  /// A copy of the model (a region tree model) with every region unchecked.
  void setRegionModel(QAbstractItemModel* model);
  void setRootRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& root);
  /// Ties expansion, sort, search and scrolling of this tree and the first tab's both ways, and
  /// opens the rows the first tree has open.
  void synchronizeWith(ClassDataWidget* first);

  RegionTreeModel* getRegionModel() const;
  RegionTreeView* getTreeView() const;

Q_SIGNALS:
  /// A region was checked or unchecked.
  void classDataChanged();

public Q_SLOTS:
  void onCheckStateChanged();
  void onColorButtonClicked();

private:
  void copyExpansion(ClassDataWidget& first, const QModelIndex& parent);

  std::unique_ptr<Ui::ClassDataWidget> ui_;
  QString color_;
  std::shared_ptr<tavri::ms::AbstractRegion> root_;
  std::vector<std::unique_ptr<SignalBlocker>> links_;
};
