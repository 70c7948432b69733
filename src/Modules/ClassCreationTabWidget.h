#pragma once

#include <QString>
#include <QTabWidget>

#include <memory>
#include <vector>


namespace tavri::ms {
class AbstractRegion;
}  // namespace tavri::ms
namespace Ui {
class ClassCreationTabWidget;
}
class ChosenObject;
class ClassDataWidget;
class QAbstractItemModel;
class TavriLabModel;

/// The classes of an analysis, one tab each ("Class 1", "Class 2", …), optionally followed by a
/// "+" tab that adds one. The first classes are fixed, the added ones can be closed. A region
/// belongs to at most one class; the trees of all tabs open, sort, search and scroll together.
/// A class is known by its tab index.
class ClassCreationTabWidget : public QTabWidget {
  Q_OBJECT

public:
  /// Two fixed classes and "+", over the central model (not owned; its attribute columns).
  ClassCreationTabWidget(TavriLabModel* model, QWidget* parent);
  ~ClassCreationTabWidget() override;

  /// The class tabs, "+" not counted.
  int getNumberOfClasses() const;
  /// Name, colour name and checked regions of a class; empty for an index that names none.
  QString getClassName(int index) const;
  QString getClassColor(int index) const;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> getClassRegions(int index) const;
  /// The class's regions as a dialog keeps them for its task, each with the name its row shows.
  std::vector<ChosenObject> getChosenClassRegions(int index) const;
  /// Ignored for an index that names no class.
  void setClassName(int index, const QString& name);
  void setClassColor(int index, const QString& colorName);

  void setNamesEditable(bool editable);
  void setClassPropertiesVisible(bool visible);
  /// Removes fixed classes from the back, or adds fixed ones before the closable ones.
  void setNumberOfFixedClasses(int count);
  /// Off removes "+" and every closable class with it.
  void setAddClassTabEnabled(bool enabled);
  /// Every class's tree over the root region (all unchecked), with the bold regions bold.
  void setRootRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& root, const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold);
  /// Every class's tree a copy of the region tree model, all unchecked.
  void setRegionModel(QAbstractItemModel* model, const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold);

  /// Bold rows for the regions in the model, by filters the owner keeps (its earlier ones go).
  static void emphasizeRegions(QObject& owner, QAbstractItemModel* model,
                               const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold);

  /// The class tab at the index; null for "+" and out of range.
  ClassDataWidget* getClassWidget(int index) const;

Q_SIGNALS:
  /// A region was checked or unchecked in some class, or a class with checked regions closed.
  void classDataChanged();

public Q_SLOTS:
  /// Selecting "+" adds a class and shows it.
  void onMyCurrentTabChanged(int index);
  void onTabCloseRequest(int index);
  /// Disables in every class the regions checked in the others.
  void onCheckStateChanged();

private:
  void addClassTab(bool fixed);
  /// Removes and deletes a class tab, the one to its left shown when it was.
  void removeClassTab(int index);
  void renumber();
  void registerTreeViews();
  void emphasize(ClassDataWidget& tab) const;

  std::unique_ptr<Ui::ClassCreationTabWidget> ui_;
  int fixedClasses_ = 0;
  bool addClassTab_ = false;
  bool propertiesVisible_ = true;
  bool namesEditable_ = true;
  bool rearranging_ = false;
  TavriLabModel* model_;
  std::shared_ptr<tavri::ms::AbstractRegion> root_;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> bold_;
};
