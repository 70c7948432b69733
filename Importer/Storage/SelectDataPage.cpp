/*
 * Copies checked models and m/z ranges from a source project into a target project. setStorage
 * fills the object list and the filter box from the source, setTargetStorage supplies the
 * destination, and both emit completeChanged so that the wizard asks isComplete again.
 * validatePage reads the target's mass axis into targetMassAxis_ and sends each checked object to
 * the copy method for its type. These methods compare the object with that axis, and models also
 * with the target's normalizations, before they write. A refused object is skipped and the rest
 * are still tried.
 */
#include "Importer/Storage/SelectDataPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Storage/StorageObjectListWidget.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "ui_SelectDataPage.h"

namespace {

const tavri::utils::Logger selectDataPageLog("SelectDataPage");

// The object's axis equals the target's when it matches the target's axis from its start.
bool selectDataPageAxisIsPrefix(const std::vector<double>& axis, const std::vector<double>& target) {
  // A longer axis cannot be a prefix, and the values are compared exactly, without tolerance: 100,
  // 200 matches 100, 200, 300 but not 100, 200.1, 300. An empty axis passes, so the caller has to
  // rule that out itself.
  if (axis.size() > target.size()) return false;
  for (std::size_t i = 0; i < axis.size(); ++i) {
    if (!(axis[i] == target[i])) return false;
  }
  return true;
}

QString selectDataPageText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SelectDataPage::SelectDataPage(QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::SelectDataPage>()), filterItems_(new QStandardItemModel(this)) {
  ui_->setupUi(this);
  auto* sorted = new QSortFilterProxyModel(ui_->filterComboBox);
  sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
  // The order is made in rebuildFilterBox and the proxy must leave it alone: sorted by text, "< No
  // Filter >" would move ahead of names that begin with a letter, and the fallback to the last
  // entry would pick something else.
  sorted->setDynamicSortFilter(false);
  sorted->setSourceModel(filterItems_);
  ui_->filterComboBox->setModel(sorted);
  ui_->storageObjectList->hideTagFilters();
  ui_->storageObjectList->setUseTreeModel(true);
  ui_->storageObjectList->setCheckable(true);
  ui_->storageObjectList->setAlternatingRowColors(true);
  // Relays the list's signal as the page's own, which makes the wizard query isComplete and update
  // its buttons.
  connect(ui_->storageObjectList, &StorageObjectListWidget::objectClicked, this, &SelectDataPage::completeChanged);
  // A check box toggled from the keyboard changes the answer too.
  connect(ui_->storageObjectList, &StorageObjectListWidget::checkStateChanged, this, &SelectDataPage::completeChanged);
}

SelectDataPage::~SelectDataPage() = default;

StorageObjectListWidget* SelectDataPage::getObjectList() const { return ui_->storageObjectList; }

void SelectDataPage::setTargetStorage(std::shared_ptr<tavri::ms::IStorage> storage) {
  targetStorage_ = std::move(storage);
  Q_EMIT completeChanged();
}

void SelectDataPage::setStorage(std::shared_ptr<tavri::ms::IStorage> storage) {
  // A null storage is ignored, so the list and the source shown before stay in place.
  if (!storage) return;
  storage_ = std::move(storage);
  tavri::ms::StorageObjectPtrList objects;
  for (const auto& model : storage_->getLdaModels()) objects.push_back(model);
  for (const auto& model : storage_->getSvmModels()) objects.push_back(model);
  for (const auto& range : storage_->getMzRanges()) objects.push_back(range);
  // A project without any of these empties the list: the page never copies from an earlier source.
  ui_->storageObjectList->setObjects(objects);
  rebuildFilterBox();
  Q_EMIT completeChanged();
}

void SelectDataPage::rebuildFilterBox() {
  const bool hadEntry = ui_->filterComboBox->currentIndex() >= 0;
  // The choice is remembered by id, not by row, because the rows are about to be rebuilt and may
  // come in another order.
  const QVariant rememberedId = ui_->filterComboBox->currentData();
  // Without the block, clearing and refilling would run the filter slot for passing selections.
  ui_->filterComboBox->blockSignals(true);
  filterItems_->clear();
  std::vector<std::pair<QString, int>> entries;
  if (const auto dictionary = loadStorageDictionary(storage_, this)) {
    for (const auto& tag : dictionary->getTags()) entries.emplace_back(selectDataPageText(tag.getName()), tag.getId());
    for (const auto& rule : dictionary->getRuleFilters()) {
      entries.emplace_back(selectDataPageText(rule.getName()), rule.getId());
    }
  }
  // Being stable, the sort keeps a tag ahead of a rule filter of the same name, as the tags were
  // added first.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  // "< No Filter >" always comes last, after the sorted names.
  entries.emplace_back(tr("< No Filter >"), -1);
  for (const auto& [name, id] : entries) {
    auto* item = new QStandardItem(name);
    item->setData(id, Qt::UserRole);
    filterItems_->appendRow(item);
  }
  // Leaving no selection while signals are blocked makes the last setCurrentIndex a real change,
  // so the filter slot runs and the list gets its filter even when the row is the same as before.
  ui_->filterComboBox->setCurrentIndex(-1);
  ui_->filterComboBox->blockSignals(false);
  // With the entries Alpha (4), beta (2) and "< No Filter >" (-1), a remembered id 2 gives row 1.
  // An id 9 is not found, so the index falls back to 3 - 1 = 2, the last row. The first filling
  // has nothing to remember and ends there too.
  int index = hadEntry ? ui_->filterComboBox->findData(rememberedId) : -1;
  if (index < 0) index = ui_->filterComboBox->count() - 1;
  ui_->filterComboBox->setCurrentIndex(index);
}

void SelectDataPage::on_filterComboBox_currentIndexChanged(int index) {
  // -1 means no selection and has no id to filter by.
  if (index < 0) return;
  ui_->storageObjectList->setFilter(ui_->filterComboBox->itemData(index).toInt());
}

void SelectDataPage::on_searchBox_textChanged(QString text) { ui_->storageObjectList->setFilterString(text); }

void SelectDataPage::on_sortByBox_currentIndexChanged(int index) {
  if (index < 0 || index > 3) return;
  // The four entries are pairs of a sort key and a direction: 0 is key 0 ascending, 1 is key 0
  // descending, 2 is key 1 ascending and 3 is key 1 descending. The entries of the box must keep
  // this order.
  ui_->storageObjectList->setSortOrder(index / 2, index % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool SelectDataPage::isComplete() const {
  return targetStorage_ && !ui_->storageObjectList->getCheckedObjects().empty();
}

bool SelectDataPage::validatePage() {
  if (!targetStorage_) return false;
  // Read afresh on each attempt, since the target may have been exchanged. A target without a
  // global mass axis leaves it empty, which every copy method treats as incompatible.
  targetMassAxis_.clear();
  if (const auto spectraGroup = targetStorage_->getSpectraGroups()) {
    if (const auto axis = spectraGroup->getGlobalMassAxis()) axis->getPositions(targetMassAxis_);
  }
  int copied = 0;
  for (const auto& object : ui_->storageObjectList->getCheckedObjects()) {
    if (!object) continue;
    const std::string& type = object->getType();
    selectDataPageLog.info() << "Importing object " << object->getId() << " of type " << type;
    bool done = false;
    try {
      // The type name picks the copy method, and the reference casts throw if the object's class
      // does not fit its name; the handler below reports that like any other failure. A type not
      // named here leaves done false and is not counted.
      if (type == "LdaModel") {
        done = copyLdaModel(dynamic_cast<const tavri::ms::LdaModel&>(*object));
      } else if (type == "SvmModel") {
        done = copySvmModel(dynamic_cast<const tavri::ms::SvmModel&>(*object));
      } else if (type == "MzRange" || type == "PeakList") {
        done = copyPlainRange(dynamic_cast<const tavri::ms::MzRange&>(*object));
      } else if (type == "ThresholdMzRange" || type == "CorrelationMzRange" || type == "HypothesisTestMzRange") {
        done = copyBoundRange(dynamic_cast<const tavri::ms::MzRange&>(*object));
      }
    } catch (const std::exception& e) {
      // A failing project file skips the object; the others are still copied.
      selectDataPageLog.error() << "Importing object " << object->getId() << " failed: " << e.what();
      showErrorBox(this, QMessageBox::Critical, tr("Error"),
                   selectDataPageText(object->getName().toString()) + ": " + e.what());
    }
    if (done) ++copied;
  }
  // One copied object is enough to leave the page, even if others were refused or failed; with
  // none the wizard stays here.
  return copied > 0;
}

// Finds the target's counterpart of the normalization the model names in its metadata. The lookup
// goes by name, and result is only fit for use when true is returned; on false the user has
// already been told why.
bool SelectDataPage::findModelNormalization(const tavri::ms::StorageObject& model, TargetNormalization& result) {
  const QString modelName = selectDataPageText(model.getName().toString());
  result.name = model.getMetaValue("Tool/Parameters/Normalization");
  if (result.name.empty()) {
    prompts().critical(nullptr, tr("Error"),
                          tr("The normalization of the classification model ") + modelName + tr(" does not exists."),
                          QMessageBox::Ok);
    return false;
  }
  result.normalization = nullptr;
  // The name comes from free metadata, so it is checked before an ObjectName is made of it; an
  // invalid one simply counts as not found.
  if (tavri::ms::ObjectName::isValid(result.name)) {
    result.normalization = targetStorage_->findNormalization(tavri::ms::ObjectName(result.name));
  }
  // "none" is the one name that may go without a normalization object; the pointer then stays null
  // and is handed on like that.
  if (result.name != "none" && !result.normalization) {
    prompts().critical(
        nullptr, tr("Error"),
        tr("The normalization of the classification model ") + modelName + tr(" is not compatible with this data set."),
        QMessageBox::Ok);
    return false;
  }
  return true;
}

// Serves the copies built through the add calls, which are given the data but not the source's
// metadata. Ranges copied by copyMzRange drop their tags where they are copied.
void SelectDataPage::copyMetaInformation(const tavri::ms::StorageObject& source, tavri::ms::StorageObject& copy) {
  targetStorage_->copyMetaInformation(source, copy);
  // Tag ids name entries of the source's dictionary, not the target's.
  if (copy.hasMetaValue("Tags")) copy.removeMetaValue("Tags");
}

void SelectDataPage::setModelNormalizationKeys(tavri::ms::StorageObject& copy,
                                               const TargetNormalization& normalization) {
  // Meant to run after copyMetaInformation: an id carried over belongs to the source project. It
  // is removed first, so that a model with "none" ends up without an id and any other gets the id
  // of the target's normalization.
  if (copy.hasMetaValue("Tool/Input Data/NormalizationID")) copy.removeMetaValue("Tool/Input Data/NormalizationID");
  if (normalization.normalization) {
    copy.setMetaValue("Tool/Input Data/NormalizationID", normalization.normalization->getId());
  }
  copy.setMetaValue("Tool/Parameters/Normalization", normalization.name);
}

namespace {

QString selectDataPageModelIntervalError(const QString& name) {
  return SelectDataPage::tr("The m/z intervals of the classification model ") + name +
         SelectDataPage::tr(" is not compatible with the mass axis of this data set. ") +
         SelectDataPage::tr("This means that for at least one m/z interval no data is present.");
}

}  // namespace

bool SelectDataPage::checkModel(const tavri::ms::StorageObject& model, const tavri::ms::MzRange::Range& intervals,
                                TargetNormalization& normalization) {
  // Fills normalization as a side effect, which the callers then use for the copy.
  if (!findModelNormalization(model, normalization)) return false;
  // Tested before anything is written, so a refused model leaves nothing behind.
  if (targetMassAxis_.empty() || tavri::ms::classifyIntervalsAgainstMassAxis(intervals, targetMassAxis_) != 0) {
    prompts().critical(this, tr("Error"),
                          selectDataPageModelIntervalError(selectDataPageText(model.getName().toString())),
                          QMessageBox::Ok);
    return false;
  }
  return true;
}

bool SelectDataPage::copyLdaModel(const tavri::ms::LdaModel& model) {
  TargetNormalization normalization;
  const auto name = model.getName();
  const auto intervals = model.getRanges();
  if (!checkModel(model, intervals, normalization)) return false;
  std::shared_ptr<tavri::ms::ComponentAnalysis> analysis;
  if (const auto sourceAnalysis = model.getComponentAnalysis()) {
    // The analysis has to exist in the target before the model, since addLdaModel takes it as an
    // argument. A model without one passes null, whereas null from a copy attempt means a refusal
    // already shown, and the model is given up before it is added.
    analysis = copyComponentAnalysis(*sourceAnalysis, name.toString());
    if (!analysis) return false;
  }
  auto copy = targetStorage_->addLdaModel(name, model.getCoefficients(), model.getGroupMeans(), model.getScores(),
                                          model.getScalingOffset(), model.getScalingQuotient(), intervals,
                                          model.getIntervalProcessingMode(), normalization.normalization, analysis);
  // The model carries its own link to the analysis: no stand-alone copy stays in the target.
  if (analysis) targetStorage_->removeObject(*analysis);
  // The order matters: the metadata brings along the source's normalization entries, and the next
  // call replaces them with those of the target.
  copyMetaInformation(model, *copy);
  setModelNormalizationKeys(*copy, normalization);
  return true;
}

bool SelectDataPage::copySvmModel(const tavri::ms::SvmModel& model) {
  TargetNormalization normalization;
  const auto name = model.getName();
  const auto intervals = model.getRanges();
  if (!checkModel(model, intervals, normalization)) return false;
  auto copy = targetStorage_->addSvmModel(name, model.getGroups(), model.getLoadings(), model.getScores(),
                                          model.getScalingOffset(), model.getScalingQuotient(), intervals,
                                          model.getIntervalProcessingMode(), normalization.normalization);
  copyMetaInformation(model, *copy);
  setModelNormalizationKeys(*copy, normalization);
  // The binary models are attached to the copy, so it must be added first. Each of them is stored
  // under the name of the whole model and told apart by its group.
  for (const auto& binary : model.getBinarySvmModels()) {
    targetStorage_->addBinarySvmModel(*copy, name, binary->getAlphas(), binary->getBaseVectors(), binary->getBeta(),
                                      binary->getGamma(), binary->getGroup());
  }
  return true;
}

std::shared_ptr<tavri::ms::ComponentAnalysis> SelectDataPage::copyComponentAnalysis(
    const tavri::ms::ComponentAnalysis& analysis, const std::string& modelName) {
  std::shared_ptr<tavri::ms::Normalization> normalization;
  if (const auto sourceNormalization = analysis.getNormalization()) {
    // Looked up by name because ids are not shared between projects. An analysis without a
    // normalization skips this and is copied with a null one.
    normalization = targetStorage_->findNormalization(sourceNormalization->getName());
    // Without it the model would be applied to spectra normalised otherwise than it was trained on.
    if (!normalization) {
      prompts().critical(nullptr, tr("Error"),
                            tr("The normalization of the classification model ") + selectDataPageText(modelName) +
                                tr(" is not compatible with this data set."),
                            QMessageBox::Ok);
      return nullptr;
    }
  }
  const auto sourcePositions = analysis.getSamplePositions();
  // Exceptions thrown here end up in validatePage, which shows the message and goes on with the
  // next checked object.
  if (!sourcePositions) throw std::runtime_error("The component analysis has no sample positions");
  std::vector<double> positions;
  sourcePositions->getPositions(positions);
  auto samplePositions = targetStorage_->addSamplePositions(sourcePositions->getName(), positions);
  copyMetaInformation(*sourcePositions, *samplePositions);

  const auto source = analysis.getStorage();
  if (!source) throw std::runtime_error("The source project is closed");
  const auto name = analysis.getName();
  const auto baseVectors = analysis.getBaseVectors();
  const auto coefficients = analysis.getCoefficients();
  const auto intervals = analysis.getRanges();
  const auto offset = analysis.getScalingOffset();
  const auto quotient = analysis.getScalingQuotient();
  // The spots are fetched through the storage the analysis belongs to, which is why the source
  // project must still be open.
  const auto spots = source->getSpotList(analysis).toVector();
  const auto mode = analysis.getIntervalProcessingMode();
  const auto smoothing = analysis.getSmoothingStrength();
  const std::string& type = analysis.getType();
  std::shared_ptr<tavri::ms::ComponentAnalysis> copy;
  // The type decides which add call recreates the analysis; PCA is the only one that also takes
  // latent values and means.
  if (type == "PCA") {
    copy = targetStorage_->addPca(*samplePositions, name, baseVectors, coefficients, intervals, analysis.getLatent(),
                                  analysis.getMeans(), offset, quotient, spots, normalization, mode, smoothing);
  } else if (type == "PLSA") {
    copy = targetStorage_->addPlsa(*samplePositions, name, baseVectors, coefficients, intervals, offset, quotient,
                                   spots, normalization, mode, smoothing);
  } else if (type == "NMF") {
    copy = targetStorage_->addNmf(*samplePositions, name, baseVectors, coefficients, intervals, offset, quotient, spots,
                                  normalization, mode, smoothing);
  } else if (type == "LDA") {
    copy = targetStorage_->addLdaComponentAnalysis(*samplePositions, name, baseVectors, coefficients, intervals, offset,
                                                   quotient, spots, normalization, mode, smoothing);
  } else if (type == "SVM") {
    copy = targetStorage_->addSvmComponentAnalysis(*samplePositions, name, baseVectors, coefficients, intervals, offset,
                                                   quotient, spots, normalization, mode, smoothing);
  } else {
    // The sample positions were already written above, so they are taken back before the type is
    // reported as unknown.
    targetStorage_->removeObject(*samplePositions);
    throw std::runtime_error("Unknown kind of component analysis: " + type);
  }
  copyMetaInformation(analysis, *copy);
  return copy;
}

// Copies a range that is not tied to a particular axis. Depending on the fit it is copied whole,
// truncated after a question, or refused with a message.
bool SelectDataPage::copyPlainRange(const tavri::ms::MzRange& range) {
  const QString name = selectDataPageText(range.getName().toString());
  const auto intervals = range.getIntervals();
  // An empty axis is rated 2, the refusal, without asking the classifier.
  const int fit = targetMassAxis_.empty() ? 2 : tavri::ms::classifyIntervalsAgainstMassAxis(intervals, targetMassAxis_);
  if (fit == 0) {
    auto copy = targetStorage_->copyMzRange(range);
    if (copy->hasMetaValue("Tags")) copy->removeMetaValue("Tags");
    return true;
  }
  if (fit == 1) {
    const auto answer = prompts().warning(
        this, tr("Warning"),
        tr("The m/z intervals ") + name +
            tr(" are not compatible with the mass axis of this data set, but can be truncated to be compatible. "
               "Truncate m/z intervals?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    // Declining is not an error: the range is left out and not counted as copied.
    if (answer != QMessageBox::Ok) return false;
    // The truncated range is a new object made from the remaining intervals and the old name, so
    // its metadata has to be carried over separately.
    auto copy = targetStorage_->addMzRange(tavri::ms::filterIntervalsInMassAxis(intervals, targetMassAxis_),
                                           range.getName());
    copyMetaInformation(range, *copy);
    return true;
  }
  prompts().critical(this, tr("Error"),
                        tr("The m/z intervals ") + name +
                            tr(" are not compatible with the mass axis of this data set. This means no m/z interval "
                               "is in the range of the mass axis."),
                        QMessageBox::Ok);
  return false;
}

bool SelectDataPage::copyBoundRange(const tavri::ms::MzRange& range) {
  std::vector<double> axis;
  // The axis is available only through the PeakList interface. A range that lacks it, or has no
  // sample positions, leaves axis empty and is refused below.
  if (const auto* peakList = dynamic_cast<const tavri::ms::PeakList*>(&range)) {
    if (const auto positions = peakList->getSamplePositions()) positions->getPositions(axis);
  }
  // No truncation is offered here: the whole axis must reappear at the start of the target's. The
  // target may be longer, but an empty target axis fails because the range's axis is then the
  // larger one.
  if (axis.empty() || !selectDataPageAxisIsPrefix(axis, targetMassAxis_)) {
    prompts().critical(this, tr("Error"),
                          tr("The m/z intervals ") + selectDataPageText(range.getName().toString()) +
                              tr(" are not compatible with this data set."),
                          QMessageBox::Ok);
    return false;
  }
  auto copy = targetStorage_->copyMzRange(range);
  if (copy->hasMetaValue("Tags")) copy->removeMetaValue("Tags");
  return true;
}
