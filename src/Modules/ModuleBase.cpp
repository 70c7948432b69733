/*
 * Forms the common frame of the module dialogs: shared inputs, rows added by a module, checks, and
 * the way from OK to a scheduled task. Showing the dialog fills the shared inputs from the model
 * and then calls refreshInputs. OK runs the module's validate, copies the widgets' values on the
 * GUI thread, builds the task in a background step from those copies, completes its record and
 * hands it to the task processor. Checks report through markInvalid, which keeps the refused
 * widgets and their reasons until they are cleared.
 */
#include "src/Modules/ModuleBase.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QShowEvent>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <utility>

#include "Common/ModelItemDataFilter.h"
#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectItemRole.h"
#include "Storage/StorageObjectListWidget.h"
#include "Tagging/TagLineEdit.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassifierModels.h"
#include "src/Modules/CompactFormRows.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tavri/Callback.h"
#include "ui_ModuleBase.h"

namespace {

const tavri::utils::Logger& moduleBaseLog() {
  static const tavri::utils::Logger logger("Modules");
  return logger;
}

QString moduleBaseUnitSuffix(tavri::ms::QuantityUnit unit) {
  switch (unit) {
    case tavri::ms::QuantityUnit::DALTON: return " Da";
    case tavri::ms::QuantityUnit::MILLI_DALTON: return " mDa";
    case tavri::ms::QuantityUnit::PPM: return " ppm";
    case tavri::ms::QuantityUnit::PERCENT: break;
  }
  // PERCENT ends up here through its break, so the function returns a suffix for a value outside
  // the enumeration as well.
  return " %";
}

// What the frame's own widgets hold at OK, copied on the GUI thread beside the module's record.
struct ModuleBaseCommonInputs {
  std::shared_ptr<tavri::ms::IStorage> storage;
  QString title;
  std::string resultName;
  tavri::ms::Quantity intervalWidth;
  // A hidden box still holds a value. The two shown flags let accept leave such a value out of the
  // record.
  bool intervalWidthShown = false;
  bool normalizationShown = false;
  ChosenObject normalization;
  ChosenObject spectraGroup;
  bool meanProcessing = false;
  std::set<std::int32_t> tags;
};

// Adds one line per value and one per group name, depth first: a group "Tool" holding Name = X
// gives "Tool", then "Name: X". Keys and groups are copied into vectors because the recursion
// moves the record's current group while the loops run. Each enterGroup is paired with leaveGroup,
// so the record ends in the group it started in.
void moduleBaseDescribe(tavri::ms::MetaInformation& record, std::vector<std::string>& lines) {
  for (const auto& key : std::vector<std::string>(record.getKeys())) lines.push_back(key + ": " + record.getValue(key));
  for (const auto& group : std::vector<std::string>(record.getGroups())) {
    lines.push_back(group);
    record.enterGroup(group);
    moduleBaseDescribe(record, lines);
    record.leaveGroup();
  }
}

// Where a row goes to stand just above "Minimal Interval Width": its row, or the end while that
// row is hidden and out of the form (it comes back behind the rows added meanwhile).
int moduleBaseRowAbove(const QFormLayout& form, QWidget* last) {
  // getWidgetPosition leaves row at -1 when the widget is not in the form, which is how the hidden
  // row is recognised.
  int row = -1;
  QFormLayout::ItemRole role = QFormLayout::LabelRole;
  form.getWidgetPosition(last, &row, &role);
  return row >= 0 ? row : form.rowCount();
}

// Searches nested layouts too, so a field that sits in a box layout inside a form row is found.
bool moduleBaseLayoutHolds(const QLayout& layout, const QWidget* widget) {
  for (int i = 0; i < layout.count(); ++i) {
    QLayoutItem* item = layout.itemAt(i);
    if (item->widget() == widget || (item->layout() && moduleBaseLayoutHolds(*item->layout(), widget))) return true;
  }
  return false;
}

}  // namespace

ModuleBase::ModuleBase(const QString& name, TavriLabModel* model, QWidget* parent)
    : QDialog(parent), model_(model), ui_(std::make_unique<Ui::ModuleBase>()) {
  ui_->setupUi(this);
  // Rows a module hides leave no gap.
  new CompactFormRows(ui_->dataFormLayout);
  // CompactFormRows makes itself a child of the form's parent widget, which deletes it, so no
  // pointer is kept here.
  new CompactFormRows(ui_->parametersFormLayout);
  ui_->normalizationBox->setNullptrName(tr("No Normalization"));
  ui_->invalidInputLabel->hide();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  setWindowTitle(tr(name.toUtf8().constData()));
  showIntervalWidth();
  connect(model_, &TavriLabModel::storageChanged, this, &ModuleBase::onModelStorageChanged);
  connect(ui_->normalizationBox, &StorageObjectComboBox::currentObjectChanged, this,
          &ModuleBase::onNormalizationBoxObjectChanged);
}

// Defined here because deleting the Ui object held by ui_ needs its complete type, which
// ui_ModuleBase.h provides.
ModuleBase::~ModuleBase() = default;

void ModuleBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window coming back from the task bar keeps what the user entered.
  if (event->spontaneous()) return;
  growToContent();
  // The guard is installed once, at the first show, although the dialog may be shown repeatedly.
  // Rows that a derived constructor added are in the window by then.
  if (!numberFieldsGuarded_) {
    numberFieldsGuarded_ = true;
    NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Ok)});
  }
  showIntervalWidth();
  const auto& storage = model_->getStorage();
  if (!storage) return;
  auto& spectraGroup = model_->getSpectraGroupModel();
  tavri::ms::StorageObjectPtrList normalizations;
  for (const auto& normalization : spectraGroup.getNormalizations()) normalizations.push_back(normalization);
  // The null entry is the choice of no normalisation; the box displays it under the name set in
  // the constructor.
  normalizations.push_back(nullptr);
  ui_->normalizationBox->setObjects(normalizations, nullptr);
  const auto current = spectraGroup.getNormalization();
  ui_->normalizationBox->setCurrentObjectById(current ? current->getId() : std::string());
  setDictionaryFor(storage);
  // Comes last, so a module refreshing its inputs finds the normalisation box and the tag
  // dictionary already set for this project.
  refreshInputs();
}

void ModuleBase::growToContent() {
  // The frame's height fits most modules; one with more rows grows so that its rows and trees get
  // the height of their content instead of being squeezed, as far as the screen allows.
  const int wanted = layout()->sizeHint().height();
  if (wanted <= height()) return;
  const QScreen* shown = screen();
  // Room for the window manager's title bar.
  const int room = shown ? shown->availableGeometry().height() - 48 : wanted;
  // The window grows but does not shrink here. With a height of 500, a wanted height of 900 and a
  // room of 800 it becomes 800; with a room of 400 the outer max keeps it at 500.
  const int grown = std::max(height(), std::min(wanted, room));
  if (grown == height()) return;
  resize(width(), grown);
  // A window that was moved explicitly stays where it is; otherwise it is positioned again for its
  // new size.
  if (!testAttribute(Qt::WA_Moved)) adjustPosition(parentWidget());
}

void ModuleBase::showIntervalWidth() {
  const tavri::ms::Quantity width = model_->getIntervalWidth();
  ui_->intervalWidthBox->setPrefix(QStringLiteral("± "));
  ui_->intervalWidthBox->setSuffix(moduleBaseUnitSuffix(width.getUnit()));
  ui_->intervalWidthBox->setValue(width.getValue() / 2);
  // Read back from the box instead of taken from the model, because the box rounds to its number
  // of decimals. getIntervalWidth compares against this value to tell whether the user changed
  // anything.
  shownHalfWidth_ = ui_->intervalWidthBox->value();
}

void ModuleBase::setDictionaryFor(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  dictionary_ = loadStorageDictionary(storage, this);
  ui_->tagEditor->setDictionary(dictionary_);
}

void ModuleBase::onModelStorageChanged() {
  // The entries belong to the former project. The box stays empty until the next showEvent fills
  // it from the current one.
  ui_->normalizationBox->setObjects({}, nullptr);
  setDictionaryFor(model_->getStorage());
  refreshInputs();
}

void ModuleBase::onNormalizationBoxObjectChanged(tavri::ms::StorageObjectPtr object) {
  onNormalizationChanged(std::move(object));
}

// Does nothing by default. showEvent calls it with a project open, but onModelStorageChanged calls
// it after a project was closed too, so an implementation has to cope with a null storage.
void ModuleBase::refreshInputs() {}

void ModuleBase::onNormalizationChanged(tavri::ms::StorageObjectPtr) {}

// Each stage may return early and leave the dialog open with its inputs: a refused name, a failed
// validate, null from collectInputs, or an error while preparing. The record is written after the
// background step because it extends what createTask already put into the task.
void ModuleBase::accept() {
  clearInvalidMarks();
  // isVisibleTo asks whether the box would show along with the dialog, so the answer depends on
  // setResultNameVisible and not on whether the window is on screen. A module that hides the name
  // skips this check.
  if (ui_->saveNameBox->isVisibleTo(this) && !tavri::ms::ObjectName::isValid(getResultName())) {
    markInvalid(ui_->saveNameBox, true, tr("Enter a name for the result under \"%1\"").arg(rowLabelOf(ui_->saveNameBox)));
    return;
  }
  markInvalid(ui_->saveNameBox, false);

  {
    // Only its box is seen: the reporter itself never shows (reset stops its show timer).
    ProgressReportDialog reporter(this);
    reporter.reset();
    // An error given to the callback stops the task even if validate returned true.
    if (!validate(reporter.getCallback()) || reporter.getCallback().hasError()) return;
  }

  // The GUI step: everything the task is built from, copied off the widgets.
  ModuleBaseCommonInputs common;
  common.storage = model_->getStorage();
  common.title = windowTitle();
  common.resultName = getResultName();
  common.intervalWidth = getIntervalWidth();
  common.intervalWidthShown = ui_->intervalWidthBox->isVisibleTo(this);
  common.normalizationShown = ui_->normalizationBox->isVisibleTo(this);
  common.normalization = chosenIn(*ui_->normalizationBox);
  common.spectraGroup = ChosenObject(model_->getSpectraGroupModel().getSpectraGroup());
  common.meanProcessing = model_->getIntervalProcessingMode() == tavri::ms::pipeline::IntervalProcessingMode::MEAN;
  common.tags = ui_->tagEditor->getSelectedTags();
  // From here on the background step needs no widget: the module's own values travel in this
  // object, the frame's in common. A null result ends accept without a message from here.
  std::unique_ptr<ModuleInputs> inputs = collectInputs();
  if (!inputs) return;

  // The background step: the task and its snapshot, from the copies alone.
  std::unique_ptr<ModuleTask> task;
  {
    ProgressReportDialog preparing(nullptr);
    preparing.disableCancel();
    QThread* guiThread = thread();
    // Both texts are translated before the background step starts, so the lambda just reads
    // finished strings.
    const std::string preparingText = tr("Preparing task").toStdString();
    const std::string diskFullText =
        tr("The task cannot start: the disk that holds the project is full. The project is kept as it was last "
           "saved. Free some space on the disk and start the task again.")
            .toStdString();
    // The lambda captures locals by reference and task is read straight afterwards, so this relies
    // on run returning only once the lambda has ended.
    preparing.run(
        [&] {
          auto& callback = preparing.getCallback();
          callback.status(0, 0, preparingText);
          callback.progress(0);
          std::unique_ptr<ModuleTask> made;
          try {
            // createTask returns a raw pointer that made takes over. Null is allowed and ends
            // accept further down.
            made.reset(inputs->createTask(common.storage));
          } catch (const tavri::ms::storage::hdf5::DiskFullException& e) {
            // The task's snapshot did not fit: what failed and where is for the log.
            moduleBaseLog().error() << "Cannot prepare the task, the disk is full: " << e.what();
            callback.error(diskFullText);
            return;
          }
          if (made) {
            // The chosen objects are looked up in the task's snapshot, so the task works with the
            // snapshot's counterparts and not with those of the open project.
            made->setNormalization(common.normalization.findIn<tavri::ms::Normalization>(made->getSnapshot()));
            made->setSpectraGroup(common.spectraGroup.findIn<tavri::ms::SpectraGroup>(made->getSnapshot()));
            // Made here, its callback would belong to a thread that is about to end.
            made->callback.moveToThread(guiThread);
          }
          // Assigned last: if the disk is full, task is still null when the GUI thread looks at
          // it.
          task = std::move(made);
          callback.finished();
        },
        0);
    if (preparing.hasError() || !task) return;
  }

  tavri::ms::MetaInformation record = task->getMetaInformation();
  // The groups are entered from the top, giving "Tool/Parameters/Interval Width" and the like.
  // Each enterGroup below has its leaveGroup, so the tags are written at the top level again.
  record.setPath(std::string());
  record.enterGroup("Tool");
  record.setValue("Name", common.title.toStdString());
  record.enterGroup("Parameters");
  if (common.intervalWidthShown) {
    // The record holds the half width, as the box shows it: a full width of 0.2 Da is written as
    // "± 0.100 Da". The task itself receives the full width further down.
    record.setValue("Interval Width", intervalWidthText(common.intervalWidth / 2).toStdString());
  }
  if (common.normalizationShown) {
    record.setValue("Normalization", common.normalization.isNull() ? "none" : common.normalization.getName());
  }
  record.setValue("Interval processing mode", common.meanProcessing ? "Mean" : "Maximum");
  record.leaveGroup();
  record.enterGroup("Input Data");
  // With no normalisation chosen, the parameter reads "none" and no ID is written.
  if (common.normalizationShown && !common.normalization.isNull()) {
    record.setValue("NormalizationID", common.normalization.getId());
  }
  record.leaveGroup();
  record.leaveGroup();
  if (dictionary_) {
    dictionary_->setTagsInMetaInformation(record, common.tags);
    // Tags made in the tag editor reach the project.
    dictionary_->save();
  }
  for (const auto& line : describeMetaInformation(record)) moduleBaseLog().info() << line;

  task->setMetaInformation(record);
  task->setIntervalWidth(common.intervalWidth);
  task->setResultName(common.resultName);
  task->setName(common.title + " (" + QString::fromStdString(common.resultName) + ")");
  // Moving the task into the shared pointer leaves task null, and the processor may start it at
  // once. Everything set on the task therefore has to come before this line.
  TaskProcessor::instance().schedule(std::shared_ptr<Task>(std::move(task)));

  // With the box ticked, the dialog stays open with its inputs, ready for another task.
  if (!ui_->keepOpenCheckBox->isChecked()) QDialog::accept();
}

tavri::ms::MetaInformation ModuleBase::addRegionsToMetaInformation(
    tavri::ms::MetaInformation record, const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& regions,
    int first) {
  int number = first;
  for (const auto& region : regions) {
    // The number advances before the null check, so a key reflects the position in the list:
    // regions A, null, B with first = 1 get the keys "1" and "3".
    const std::string key = std::to_string(number++);
    if (!region) continue;
    record.setValue(key, region->getId());
    record.setValue("RegionHashes/" + key, region->getHash());
    // A region that stands for an attribute or one of its values carries no spectra list of its
    // own here; the regions linked to it are recorded as well. A value contributes its own
    // regions, an attribute those of its values in turn.
    std::vector<std::shared_ptr<tavri::ms::Region>> linked;
    if (const auto value = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(region)) {
      linked = value->getRegions();
    } else if (const auto attribute = std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(region)) {
      for (const auto& each : attribute->getValues()) {
        const auto carriers = each->getRegions();
        linked.insert(linked.end(), carriers.begin(), carriers.end());
      }
    }
    std::size_t index = 0;
    for (const auto& carrier : linked) {
      if (!carrier) continue;
      // The index counts just the carriers that are written, so null ones leave no gap: the second
      // valid carrier of region 3 gets "Linked regions from attributes/3/1".
      record.setValue("Linked regions from attributes/" + key + "/" + std::to_string(index++), carrier->getId());
    }
  }
  return record;
}

// Takes the record by value, so resetting the path and walking through the groups leaves the
// caller's record where it was.
std::vector<std::string> ModuleBase::describeMetaInformation(tavri::ms::MetaInformation record) {
  record.setPath(std::string());
  std::vector<std::string> lines;
  moduleBaseDescribe(record, lines);
  return lines;
}

QString ModuleBase::intervalWidthText(const tavri::ms::Quantity& halfWidth) {
  const QLocale c = QLocale::c();
  const double value = halfWidth.getValue();
  // Starts with three decimals and adds more until the text reads back as the same double, up to
  // 15. So 0.1 gives "0.100" and 0.00625 gives "0.00625". The C locale keeps the decimal point the
  // same for every user language.
  QString number = c.toString(value, 'f', 3);
  // The decimals the number needs: the shortest text that reads back as the same number.
  for (int decimals = 4; decimals <= 15 && c.toDouble(number) != value; ++decimals) {
    number = c.toString(value, 'f', decimals);
  }
  return QStringLiteral("± ") + number + moduleBaseUnitSuffix(halfWidth.getUnit());
}

ChosenObject ModuleBase::chosenIn(const StorageObjectComboBox& box) {
  const QModelIndex row = box.getPopup()->getCurrentSourceIndex();
  // The name is the text displayed in the first column of the current row, whichever column the
  // popup's index points to.
  return ChosenObject(box.getCurrentObject(), row.sibling(row.row(), 0).data(Qt::DisplayRole).toString().toStdString());
}

// A negative row means the end of the form.
void ModuleBase::addDataRow(const QString& label, QWidget* widget, int row) {
  ui_->dataFormLayout->insertRow(row < 0 ? ui_->dataFormLayout->rowCount() : row, label, widget);
}

void ModuleBase::addDataRow(QWidget* widget, int row) {
  ui_->dataFormLayout->insertRow(row < 0 ? ui_->dataFormLayout->rowCount() : row, widget);
}

void ModuleBase::addDataRow(QWidget* label, QWidget* field) { ui_->dataFormLayout->addRow(label, field); }

void ModuleBase::addParameterRow(const QString& label, QWidget* widget) {
  // Inserting pushes the interval width row down by one, so rows appear in the order of the calls:
  // with that row at 0, the first new row takes 0 and the second takes 1.
  ui_->parametersFormLayout->insertRow(moduleBaseRowAbove(*ui_->parametersFormLayout, ui_->intervalWidthLabel),
                                       label, widget);
  // Remembered so that setIntervalWidthVisible(false) does not hide the group box along with the
  // module's own rows.
  parameterRowsAdded_ = true;
  ui_->parametersGroupBox->show();
}

void ModuleBase::addParameterRow(QWidget* label, QWidget* field) {
  ui_->parametersFormLayout->insertRow(moduleBaseRowAbove(*ui_->parametersFormLayout, ui_->intervalWidthLabel),
                                       label, field);
  parameterRowsAdded_ = true;
  ui_->parametersGroupBox->show();
}

void ModuleBase::addRowsFrom(QFormLayout* data, QFormLayout* parameters) {
  if (data) takeRows(data, true);
  if (parameters) takeRows(parameters, false);
}

void ModuleBase::takeRows(QFormLayout* from, bool data) {
  // Takes the top row until the form is empty, which keeps the order of the rows and leaves the
  // source form without any.
  while (from->rowCount() > 0) {
    const QFormLayout::TakeRowResult row = from->takeRow(0);
    QWidget* label = row.labelItem ? row.labelItem->widget() : nullptr;
    QWidget* field = row.fieldItem ? row.fieldItem->widget() : nullptr;
    const bool hadLayout = (row.labelItem && !label) || (row.fieldItem && !field);
    // The items wrap the widgets; deleting them leaves the widgets alone.
    delete row.labelItem;
    delete row.fieldItem;
    // An item that is not a widget cannot be passed on by the add functions, which take widgets.
    // The throw comes after both items are deleted, so they do not leak.
    if (hadLayout) throw std::logic_error("A module's form row holds a layout instead of a widget");
    if (!label && !field) continue;
    if (data) {
      if (label && field) {
        addDataRow(label, field);
      } else {
        // A widget alone in its row spans both columns among the data rows. Among the parameter
        // rows it becomes the field beside an empty label.
        addDataRow(label ? label : field, -1);
      }
    } else if (label && field) {
      addParameterRow(label, field);
    } else {
      addParameterRow(QString(), label ? label : field);
    }
  }
}

void ModuleBase::setIntervalWidthVisible(bool visible) {
  ui_->intervalWidthLabel->setVisible(visible);
  ui_->intervalWidthBox->setVisible(visible);
  ui_->parametersGroupBox->setVisible(visible || parameterRowsAdded_);
}

void ModuleBase::setNormalizationVisible(bool visible) {
  ui_->spectraLabel->setVisible(visible);
  ui_->normalizationBox->setVisible(visible);
}

void ModuleBase::setParametersVisible(bool visible) { ui_->parametersGroupBox->setVisible(visible); }

// The order matters: setIntervalWidthVisible keeps the parameter box visible once a module has
// added rows, so the box is hidden last. A later addParameterRow shows it again.
void ModuleBase::showDataRowsOnly() {
  setIntervalWidthVisible(false);
  setNormalizationVisible(false);
  setParametersVisible(false);
}

void ModuleBase::setDataVisible(bool visible) { ui_->DataGroupBox->setVisible(visible); }

void ModuleBase::setResultNameVisible(bool visible) {
  ui_->saveNameBox->setVisible(visible);
  ui_->saveNameLabel->setVisible(visible);
  ui_->tagEditor->setVisible(visible);
}

// Marks or unmarks one input. Marking puts the reason into the tool tip and the label of reasons
// and draws a red border; unmarking restores what was saved. Marking an already marked widget
// replaces its reason without adding a second entry, and unmarking one that was not marked is
// harmless.
void ModuleBase::markInvalid(QWidget* widget, bool invalid, const QString& reason) {
  const auto marked = std::find_if(marked_.begin(), marked_.end(), [widget](const auto& each) { return each.first == widget; });
  if (!invalid) {
    const auto remembered = styleSheets_.find(widget);
    if (remembered != styleSheets_.end()) widget->setStyleSheet(remembered->second);
    if (marked != marked_.end()) {
      widget->setToolTip(toolTips_[widget]);
      marked_.erase(marked);
      showInvalidReasons();
    }
    return;
  }
  QString why = reason;
  if (why.isEmpty()) {
    const QString label = rowLabelOf(widget);
    why = label.isEmpty() ? tr("This input is missing") : tr("Choose \"%1\"").arg(label);
  }
  // emplace leaves an existing entry alone, so marking a widget twice cannot save the reason as
  // its original tool tip. The style sheet below is saved the same way, before it is replaced.
  toolTips_.emplace(widget, widget->toolTip());
  widget->setToolTip(why);
  if (marked != marked_.end()) {
    marked->second = why;
  } else {
    marked_.emplace_back(widget, why);
  }
  showInvalidReasons();
  styleSheets_.emplace(widget, widget->styleSheet());
  // A plain widget draws no style-sheet border of its own (a chooser of stored objects is one).
  widget->setAttribute(Qt::WA_StyledBackground, true);
  // The rule selects by object name, so the widget needs one. arg fills both places of %0.
  widget->setStyleSheet(QString("#%0 {border-style: solid; border-width: 3px; border-color: red;}#%0 *{margin: 3px;}")
                            .arg(widget->objectName()));
}

std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> ModuleBase::shownRegions() const {
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> shown;
  auto& regions = model_->getRegions();
  for (int i = 0; i < static_cast<int>(regions.size()); ++i) {
    if (auto region = regions.at(i)->getRegion()) shown.push_back(std::move(region));
  }
  return shown;
}

void ModuleBase::emphasizeShownRegions(RegionTreeWidget& tree) {
  QAbstractItemModel* model = tree.getModel();
  // The last emphasis of this tree goes: its rows belong to the tree as it was then.
  for (auto it = emphasis_.begin(); it != emphasis_.end();) {
    // A null entry is a filter already deleted, for example together with the tree that was its
    // parent. Filters of other trees stay in the list.
    if (!*it || (*it)->parent() == &tree) {
      delete it->data();
      it = emphasis_.erase(it);
    } else {
      ++it;
    }
  }
  QFont bold;
  bold.setWeight(75);
  for (const auto& region : shownRegions()) {
    // Without restoring: the bold stays when the filter goes.
    auto* filter = new ModelItemDataFilter(&tree, false);
    filter->setModel(model);
    filter->setFilter(ObjectIdRole, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
    emphasis_.push_back(filter);
  }
}

void ModuleBase::refreshRegionTree(RegionTreeWidget& tree) {
  const auto& storage = model_->getStorage();
  if (!storage) {
    tree.setRootRegion(nullptr);
    return;
  }
  // The root comes before the emphasis, because the filters work on the rows that the tree's model
  // holds for this root.
  tree.setRootRegion(storage->getRootRegion());
  model_->getViewAttributeSync().addView(tree.getTreeView(), ByFlag, ByFlag);
  emphasizeShownRegions(tree);
}

void ModuleBase::showInvalidReasons() {
  QStringList reasons;
  // Two inputs refused together share one line.
  for (const auto& [widget, reason] : marked_) {
    if (!reasons.contains(reason)) reasons << reason;
  }
  ui_->invalidInputLabel->setText(reasons.join('\n'));
  ui_->invalidInputLabel->setVisible(!reasons.isEmpty());
}

// Unmarking erases the entry from marked_, so a new entry moves to the front on each pass until
// the list is empty. Iterating over the vector instead would use iterators that the erase
// invalidates.
void ModuleBase::clearInvalidMarks() {
  while (!marked_.empty()) markInvalid(marked_.front().first, false);
}

// Gives the text of the form label beside a widget, for use in messages. It climbs from the widget
// through its parents and searches the dialog's forms at each level, so the nearest labelled row
// wins. The result is empty if there is none, and callers then use a wording without a label.
QString ModuleBase::rowLabelOf(const QWidget* widget) const {
  const auto forms = findChildren<QFormLayout*>();
  // The widget's own row, or the row of the container it stands in.
  for (const QWidget* field = widget; field && field != this; field = field->parentWidget()) {
    for (const QFormLayout* form : forms) {
      for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
        if (!item || !(item->widget() == field || (item->layout() && moduleBaseLayoutHolds(*item->layout(), field)))) {
          continue;
        }
        QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
        const auto* label = labelItem ? qobject_cast<const QLabel*>(labelItem->widget()) : nullptr;
        if (!label) continue;
        QString text = label->text();
        // Removes the mnemonic marks: an ampersand goes unless another follows it. "&Name:" ends
        // up as "Name" once the colon is cut, and "A && B" becomes "A & B".
        text.remove(QRegularExpression("&(?!&)"));
        if (text.endsWith(':')) text.chop(1);
        return text.trimmed();
      }
    }
  }
  return {};
}

bool ModuleBase::validateCheckedRegions(RegionTreeWidget& tree, tavri::Callback& reporter) {
  const QString label = rowLabelOf(&tree);
  return validateChoice(&tree, !tree.getCheckedRegions().empty(), reporter,
                        label.isEmpty() ? tr("Check at least one region")
                                        : tr("Check at least one region in \"%1\"").arg(label));
}

void ModuleBase::refreshRangesAndRegions(MzRangeSelector& ranges, RegionTreeWidget& tree) {
  ranges.showRangesOf(*model_);
  refreshRegionTree(tree);
}

bool ModuleBase::validateRegionsOfSpectra(RegionTreeWidget& tree, bool spotSpectra, const QString& tooFewRegions,
                                          tavri::Callback& reporter) {
  if (!validateCheckedRegions(tree, reporter)) return false;
  // Spot spectra need one checked region, otherwise two are needed. An empty choice marks the
  // tree, while a single region too few is reported as an error with the caller's text.
  if (!spotSpectra && tree.getCheckedRegions().size() < 2) {
    reporter.error(tooFewRegions.toStdString());
    return false;
  }
  return true;
}

bool ModuleBase::validateClassifierModel(StorageObjectComboBox& box, const QString& structuralSvmRefusal,
                                         tavri::Callback& reporter) {
  const auto model = box.getCurrentObject();
  if (!validateChoice(&box, model != nullptr, reporter)) return false;
  // The type is looked at just when exists() holds.
  if (model->exists() && ClassifierModels::isStructuralSvm(*model)) {
    reporter.error(structuralSvmRefusal.toStdString());
    return false;
  }
  return true;
}

bool ModuleBase::validateChoice(QWidget* widget, bool chosen, tavri::Callback& reporter, const QString& reason) {
  markInvalid(widget, !chosen, reason);
  // A refusal is finished, not an error: the mark already shows the reason in the dialog, and
  // accept stops on the false that the caller passes on.
  if (!chosen) reporter.finished();
  return chosen;
}

bool ModuleBase::validateMzRange(QWidget* selector, const tavri::ms::StorageObjectPtr& chosen, bool required,
                                 tavri::Callback& reporter) {
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(chosen);
  // Null and an object of another type both count as no range, which is refused just when one is
  // required.
  if (!range) return validateChoice(selector, !required, reporter);
  // The intervals are read only if the range exists. An existing range with an empty list is
  // refused even where a range is optional.
  const bool holdsIntervals = !(range->exists() && range->getIntervals().empty());
  return validateChoice(selector, holdsIntervals, reporter,
                        tr("The chosen \"%1\" hold no interval: choose others").arg(rowLabelOf(selector)));
}

tavri::ms::Quantity ModuleBase::getIntervalWidth() const {
  tavri::ms::Quantity width = model_->getIntervalWidth();
  const double typed = ui_->intervalWidthBox->value();
  // Exact comparison works because both numbers were read from the same box. If a box with three
  // decimals shows a half width of 0.00625 as 0.006, an untouched box returns the model's 0.0125,
  // not 0.012.
  if (typed != shownHalfWidth_) width = tavri::ms::Quantity(2 * typed, width.getUnit());
  return width;
}

tavri::ms::StorageObjectPtr ModuleBase::getNormalization() const { return ui_->normalizationBox->getCurrentObject(); }

std::string ModuleBase::getResultName() const { return ui_->saveNameBox->text().toStdString(); }

void ModuleBase::setResultName(const std::string& name) { ui_->saveNameBox->setText(QString::fromStdString(name)); }

// showEvent refills the box and selects the project's current normalisation, so a choice made
// before the dialog is shown does not last. One made in refreshInputs does, as that runs
// afterwards.
void ModuleBase::selectNormalizationById(const std::string& id) { ui_->normalizationBox->setCurrentObjectById(id); }
