#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Storage/StorageObjectMetaTypes.h"  // stored objects in the slots
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Quantity.h"

namespace Ui {
class ModuleBase;
}
namespace tavri {
class Callback;
}  // namespace tavri
namespace tavri::ms {
class AbstractRegion;
class IStorage;
}  // namespace tavri::ms
class ChosenObject;
class ModelItemDataFilter;
class ModuleInputs;
class MzRangeSelector;
class QFormLayout;
class QShowEvent;
class RegionTreeWidget;
class StorageDictionary;
class StorageObjectComboBox;
class TavriLabModel;

/// The frame of every analysis dialog: the normalisation, the interval width, the result name
/// with its tags, "Keep this window open" and OK / Close, with two forms ("Data", "Parameters")
/// into which a module puts its own rows.
///
/// A module refills its inputs (refreshInputs), refuses missing or wrong ones (validate), and on
/// OK copies what its widgets hold into a ModuleInputs record (collectInputs). The frame then
/// builds the task from that record on a background thread while "Preparing task" shows,
/// completes the task's record and fields, and schedules it on the task processor.
class ModuleBase : public QDialog {
  Q_OBJECT

public:
  /// The dialog titled with the analysis's name, over the central model (not owned).
  ModuleBase(const QString& name, TavriLabModel* model, QWidget* parent);
  ~ModuleBase() override;

  /// A copy of the record with the regions under numbered keys from `first`, relative to the
  /// record's path: the id under the number, the spot hash under "RegionHashes", and under
  /// "Linked regions from attributes/<number>/" "0", "1", … the regions that carry an attribute
  /// value (for an attribute, those of each of its values in turn). A null region keeps its number.
  static tavri::ms::MetaInformation addRegionsToMetaInformation(
      tavri::ms::MetaInformation record, const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions,
      int first);
  /// The record's lines as the hand-over logs them: "key: value" for the top level, then for each
  /// group its name and its own lines, recursively.
  static std::vector<std::string> describeMetaInformation(tavri::ms::MetaInformation record);
  /// The text of a half width as the record keeps it: "± ", the number with at least 3 decimals
  /// and as many more as it needs, and the unit's suffix (" Da", " mDa", " ppm", " %").
  static QString intervalWidthText(const tavri::ms::Quantity& halfWidth);
  /// The box's current object as the GUI step keeps it, with the name its row shows.
  static ChosenObject chosenIn(const StorageObjectComboBox& box);

public Q_SLOTS:
  /// The hand-over of OK: result name, validation, task, record, schedule (see the class).
  void accept() override;
  void onNormalizationBoxObjectChanged(tavri::ms::StorageObjectPtr object);
  void onModelStorageChanged();

protected:
  void showEvent(QShowEvent* event) override;

  /// Refills the module's own inputs from the current project, or empties them without one.
  virtual void refreshInputs();
  /// Marks missing inputs (then the reporter's finished and false) or reports a wrong
  /// combination through the reporter's error (and false); true when all is well.
  virtual bool validate(tavri::Callback& reporter) = 0;
  /// GUI thread, after validate: the module's widget values and chosen objects as a record from
  /// which the task is built on a background thread; null when no task can be built.
  virtual std::unique_ptr<ModuleInputs> collectInputs() = 0;
  virtual void onNormalizationChanged(tavri::ms::StorageObjectPtr normalization);

  /// A row of the "Data" form at the index, at the end for a negative one.
  void addDataRow(const QString& label, QWidget* widget, int row);
  /// A widget spanning a whole row of the "Data" form.
  void addDataRow(QWidget* widget, int row);
  void addDataRow(QWidget* label, QWidget* field);
  /// A row of the "Parameters" form just above "Minimal Interval Width", which stays last.
  void addParameterRow(const QString& label, QWidget* widget);
  void addParameterRow(QWidget* label, QWidget* field);
  /// Every row of the module's own forms (built from its Designer form), in their order: those
  /// of `data` to the end of "Data", those of `parameters` above "Minimal Interval Width". Either
  /// may be null. Rows hold widgets only.
  void addRowsFrom(QFormLayout* data, QFormLayout* parameters);

  void setIntervalWidthVisible(bool visible);
  void setNormalizationVisible(bool visible);
  void setParametersVisible(bool visible);
  /// A dialog that works on stored rows of data (a model, scores): no interval width,
  /// normalisation or parameters of its own.
  void showDataRowsOnly();
  void setDataVisible(bool visible);
  void setResultNameVisible(bool visible);
  /// A red frame of 3 pixels around the widget (selected by its object name), or its own style
  /// sheet back. A marked widget says why, in its tool tip and in the line above "Save As": the
  /// reason given, or else that the input of its row's label is to be chosen.
  void markInvalid(QWidget* widget, bool invalid, const QString& reason = QString());
  /// The regions the views show, in the views' order: those a module's trees show bold.
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> shownRegions() const;
  /// Bold rows for the regions the views show; call after filling the tree.
  void emphasizeShownRegions(RegionTreeWidget& tree);
  /// The project's regions in the tree (none without a project), its view registered with the
  /// attribute columns, the shown regions bold: what a module's refresh does with a region tree.
  void refreshRegionTree(RegionTreeWidget& tree);
  /// With no region checked, marks the tree, tells the reporter that the work finished and
  /// answers false; otherwise removes the mark and answers true.
  bool validateCheckedRegions(RegionTreeWidget& tree, tavri::Callback& reporter);
  /// The project's m/z ranges in the selector and its regions in the tree: the refresh of an
  /// analysis of the checked regions' spectra over an m/z range.
  void refreshRangesAndRegions(MzRangeSelector& ranges, RegionTreeWidget& tree);
  /// As validateCheckedRegions; and unless the analysis takes the spots' own spectra
  /// (`spotSpectra`), refused with the text when fewer than two regions are checked.
  bool validateRegionsOfSpectra(RegionTreeWidget& tree, bool spotSpectra, const QString& tooFewRegions,
                                tavri::Callback& reporter);
  /// The classifier chosen in the box: refused as validateChoice without one, and with the text
  /// for a structural SVM model, which the classification does not read (one deleted meanwhile
  /// is refused by name when the task is built).
  bool validateClassifierModel(StorageObjectComboBox& box, const QString& structuralSvmRefusal,
                               tavri::Callback& reporter);
  /// Without the choice `chosen`, marks the widget (with the reason, else as a choice to make),
  /// tells the reporter that the work finished and answers false; otherwise removes the mark and
  /// answers true.
  bool validateChoice(QWidget* widget, bool chosen, tavri::Callback& reporter, const QString& reason = QString());
  /// The m/z intervals chosen in the selector: refused (as validateChoice) when none are chosen
  /// and `required`, or when the chosen ones hold no interval.
  bool validateMzRange(QWidget* selector, const tavri::ms::StorageObjectPtr& chosen, bool required,
                       tavri::Callback& reporter);
  /// The text of the label of the widget's form row, without mnemonic and colon; empty without one.
  QString rowLabelOf(const QWidget* widget) const;

  /// The width the task receives: the project's own, unless the user changed the box; then
  /// twice the typed half width, in the project's unit.
  tavri::ms::Quantity getIntervalWidth() const;
  tavri::ms::StorageObjectPtr getNormalization() const;
  std::string getResultName() const;
  void setResultName(const std::string& name);
  void selectNormalizationById(const std::string& id);

  TavriLabModel* model_;

private:
  void growToContent();
  void showIntervalWidth();
  void setDictionaryFor(const std::shared_ptr<tavri::ms::IStorage>& storage);
  void takeRows(QFormLayout* from, bool data);
  void showInvalidReasons();
  /// Every mark goes: each OK shows only what is wrong now.
  void clearInvalidMarks();

  std::unique_ptr<Ui::ModuleBase> ui_;
  std::shared_ptr<StorageDictionary> dictionary_;
  std::map<QWidget*, QString> styleSheets_;
  std::map<QWidget*, QString> toolTips_;
  // The widgets marked now, in the order they were marked, with why.
  std::vector<std::pair<QWidget*, QString>> marked_;
  bool parameterRowsAdded_ = false;
  // The module's own boxes exist only once its form is built: guarded on the first show.
  bool numberFieldsGuarded_ = false;
  // The half width the box was given on show, as the box keeps it: another value was typed.
  double shownHalfWidth_ = 0.0;
  std::vector<QPointer<ModelItemDataFilter>> emphasis_;
};
