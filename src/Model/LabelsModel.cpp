/*
 * Keeps the classes of the spots for one set of labels, along with their names, their colours and
 * the sets of hidden and highlighted classes. classes_ and labelVector_ are copies derived from
 * the labels by takeClasses, so each change to the labels has to be followed by that step before
 * listeners are told. Interactive labels also have a tree whose operations split and merge
 * classes; for other labels these operations do nothing. The history of operations is written as
 * text into the labels when they are replaced or the model is destroyed, and into bookmarks by
 * saveState; replaying it brings the classes back.
 */
#include "src/Model/LabelsModel.h"

#include <QMessageBox>
#include <vtkColorTransferFunction.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/ClusteringTreeException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger labelsModelLog("LabelsModel");

using LabelsModelHistory = tavri::ms::ClusteringTree::History;

// Splits at the separator, dropping empty parts.
std::vector<std::string> labelsModelSplit(const std::string& text, char separator) {
  // Dropping empty parts is what lets one parser read both forms of the state: ";4,4;2,7" and
  // "4,4;2,7" both give "4,4" and "2,7".
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// A decimal whole number without sign or anything after it.
bool labelsModelReadNumber(const std::string& text, std::size_t& value) {
  // The digits are checked first because stoull would accept leading blanks and signs, and would
  // turn "-1" into a huge value.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // Text of digits alone can still be too large for the type; that counts as no number.
  try {
    value = std::stoull(text);
  } catch (const std::out_of_range&) {
    return false;
  }
  return true;
}

// Both the labels' "4,4;2,7" and the bookmark's ";4,4;2,7"; parts that are not two numbers
// are skipped.
LabelsModelHistory labelsModelParseState(const std::string& text) {
  LabelsModelHistory history;
  for (const std::string& part : labelsModelSplit(text, ';')) {
    const std::vector<std::string> pieces = labelsModelSplit(part, ',');
    std::size_t first = 0;
    std::size_t second = 0;
    // "4" and "4,x" are skipped, as is "4,4,2" with its three pieces. "4,,7" is read as 4 and 7,
    // since the split drops the empty piece.
    if (pieces.size() != 2 || !labelsModelReadNumber(pieces[0], first) || !labelsModelReadNumber(pieces[1], second)) {
      continue;
    }
    history.emplace_back(first, second);
  }
  return history;
}

// The labels' form joins the pairs with ";"; the bookmark's form puts ";" before each pair.
std::string labelsModelStateText(const LabelsModelHistory& history, bool bookmark) {
  std::string text;
  for (const auto& [first, second] : history) {
    if (bookmark || !text.empty()) text += ";";
    text += std::to_string(first) + "," + std::to_string(second);
  }
  return text;
}

// The set is ordered, so the numbers come out ascending: 7 and 2 give "2,7". An empty set gives an
// empty text.
std::string labelsModelJoin(const LabelsModel::ClassSet& classes) {
  std::string text;
  for (const std::size_t value : classes) {
    if (!text.empty()) text += ",";
    text += std::to_string(value);
  }
  return text;
}

// Adds to what the set already holds; a caller that wants only the classes of the text clears the
// set first. Parts that are not numbers are skipped.
void labelsModelAddParts(const std::string& text, LabelsModel::ClassSet& classes) {
  for (const std::string& part : labelsModelSplit(text, ',')) {
    std::size_t value = 0;
    if (labelsModelReadNumber(part, value)) classes.insert(value);
  }
}

std::string labelsModelColorKey(std::size_t classValue) { return "ColorOfClass" + std::to_string(classValue); }

std::string labelsModelNameKey(std::size_t classValue) { return "NameOfClass" + std::to_string(classValue); }

bool labelsModelGone(const tavri::ms::Labels& labels) { return !labels.exists() || labels.isRemoved(); }

}  // namespace

LabelsModel::LabelsModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), ColormapAndTransparencyModel(model) {}

LabelsModel::~LabelsModel() {
  // The last chance to keep the history of the tree. Nothing may be thrown out of a destructor, so
  // a failure is only logged.
  try {
    storeStateInLabels();
  } catch (const std::exception& e) {
    labelsModelLog.error() << "Failed to store the state of the labels: " << e.what();
  }
}

bool LabelsModel::isInteractive() const { return labels_ && labels_->getType() == "InteractiveLabels"; }

// Null without labels, for labels of another type, and also when the type text fits but the object
// is of another class. Callers that need the object therefore test this pointer, not
// isInteractive().
tavri::ms::InteractiveLabels* LabelsModel::interactive() const {
  return isInteractive() ? dynamic_cast<tavri::ms::InteractiveLabels*>(labels_.get()) : nullptr;
}

void LabelsModel::setLabels(const std::shared_ptr<tavri::ms::Labels>& labels) {
  // Labels are compared by their ID, so a second object for the same stored labels is not loaded.
  // Setting none when there is none already runs through and sends the signals again.
  if (labels && labels_ && labels->getId() == labels_->getId()) {
    labelsModelLog.info() << "Current Labels already set";
    return;
  }
  // Writes to the outgoing labels, so it has to come before labels_ is replaced.
  storeStateInLabels();
  // Without this the colours of the previous labels would stay whenever the new ones have none
  // stored.
  getColorMapModel()->setColorMap("Jet", 0, 0);
  getColorMapModel()->setManualColors({});
  labels_ = labels;
  spots_ = tavri::ms::SpotList();
  classes_.clear();
  labelVector_.clear();
  const QString nameBefore = StorageObjectBasicInformation::getName();
  StorageObjectBasicInformation::update(labels_);
  const bool nameChanged = nameBefore != StorageObjectBasicInformation::getName();
  // A load error is held back until the model is empty and the signals are out, then thrown on:
  // listeners find a consistent model without labels, and the caller still learns of the failure.
  std::exception_ptr loadError;
  if (labels_) {
    labelsModelLog.info() << "Setting Labels " << labels_->getName().toString();
    try {
      labels_->load();
      spots_ = labels_->getSpots();
      takeClasses();
      if (isInteractive()) {
        replayState(labels_->getMetaValue("State"));
        // The replayed history may have changed the labels, so the classes taken before it may no
        // longer fit.
        takeClasses();
      } else {
        readManualColors();
      }
    } catch (const std::exception& e) {
      // The views must not see half-loaded labels.
      labelsModelLog.error() << "Failed to load labels " << labels_->getName().toString() << ": " << e.what();
      loadError = std::current_exception();
      labels_.reset();
      spots_ = tavri::ms::SpotList();
      classes_.clear();
      labelVector_.clear();
      StorageObjectBasicInformation::update(nullptr);
    }
  } else {
    labelsModelLog.info() << "Setting Empty Labels";
  }
  // The class values in both sets belong to the previous labels. The two signals go out even if
  // the sets were empty.
  clearHidden();
  clearHighlighted();
  labelsModelLog.info() << "Emit Labels Changed";
  Q_EMIT labelsChanged();
  labelsModelLog.info() << "Done Emit Labels Changed";
  if (nameChanged) {
    labelsModelLog.info() << "emit nameChanged( " << StorageObjectBasicInformation::getName().toStdString() << " )";
    // The local variable nameChanged hides the signal of the same name, hence "this->".
    Q_EMIT this->nameChanged();
    labelsModelLog.info() << "done emit nameChanged";
  }
  labelsModelLog.info() << "Done setting labels";
  if (loadError) std::rethrow_exception(loadError);
}

// A class value names a class only below the number of spots: larger values (the no-label
// value among them) would size per-class tables beyond any count of classes.
void LabelsModel::takeClasses() {
  classes_.clear();
  labelVector_.clear();
  if (!labels_) return;
  const std::size_t count = spots_.size();
  // labelVector_ runs parallel to spots_: entry i is the class of the i-th spot, not of spot
  // number i.
  labelVector_.reserve(count);
  std::set<std::size_t> stray;
  for (const std::uint64_t spot : spots_) {
    const std::size_t value = labels_->getLabel(spot);
    // With five spots labelled 0, 0, 7, none and 2, the vector becomes 0, 0, NO_CLASS, NO_CLASS, 2
    // and the classes are 0 and 2. The 7 is not below 5 and goes to the stray values, which are
    // counted once per value, not per spot.
    if (value < count) {
      labelVector_.push_back(value);
    } else {
      if (value != tavri::ms::Labels::kNoLabel) stray.insert(value);
      labelVector_.push_back(NO_CLASS);
    }
  }
  // Every class lies below the spot count: marks in a table of that size find them in one pass.
  std::vector<bool> present(count, false);
  for (const std::size_t value : labelVector_) {
    if (value != NO_CLASS) present[value] = true;
  }
  for (std::size_t value = 0; value < count; ++value) {
    // The values arrive in ascending order, so the hint at the end spares the search for the
    // place.
    if (present[value]) classes_.insert(classes_.end(), value);
  }
  if (!stray.empty()) {
    labelsModelLog.warning() << "Labels " << labels_->getName().toString() << ": " << stray.size()
                             << " class values at or above the number of spots (" << count
                             << ") are taken as unlabelled";
  }
}

// Stored colours for every class make the map "Manual"; one missing keeps "Jet".
void LabelsModel::readManualColors() {
  QList<QColor> colors;
  for (const std::size_t value : classes_) {
    const std::string stored = labels_->getMetaValue(labelsModelColorKey(value));
    // Leaves before the map is touched; the colours gathered so far are dropped.
    if (stored.empty()) return;
    QColor color;
    color.setNamedColor(QString::fromStdString(stored));
    colors.push_back(color);
  }
  // The colours go in before the name, so that whoever reacts to the change to "Manual" already
  // finds them.
  getColorMapModel()->setManualColors(colors);
  getColorMapModel()->setColorMap("Manual", 0, 0);
}

std::size_t LabelsModel::getClassOfSpot(std::uint64_t spot) const {
  if (!labels_) return NO_CLASS;
  // Asks the labels by spot number, as labelVector_ can only be read by position. The limit is
  // that of takeClasses, so a stray value is no class here either.
  const std::size_t value = labels_->getLabel(spot);
  return value < spots_.size() ? value : NO_CLASS;
}

std::vector<std::size_t> LabelsModel::getClassSizes() const {
  if (classes_.empty()) return {};
  // Indexed by class value, hence as long as the largest class plus one. Labels 0, 0, 2 give the
  // sizes 2, 0, 1: class 1 has no spot but keeps its place.
  std::vector<std::size_t> sizes(*classes_.rbegin() + 1, 0);
  for (const std::size_t value : labelVector_) {
    // Keeps entries that are no class from writing beyond the table.
    if (value < sizes.size()) ++sizes[value];
  }
  return sizes;
}

tavri::math::clustering::MergeList LabelsModel::getMergeList() const {
  return labels_ ? labels_->getMergeList() : tavri::math::clustering::MergeList();
}

tavri::ms::ClusteringTree* LabelsModel::getClusteringTree() const {
  const auto* labels = interactive();
  return labels ? labels->getClusteringTree() : nullptr;
}

QColor LabelsModel::mapColor(std::size_t classValue) const {
  // The map is spread over the class indexes: with five classes the interval is 0 to 4, so class 0
  // gets the lowest colour and class 4 the highest. No class or a single one gives 0 to 0.
  const double top = classes_.empty() ? 0.0 : static_cast<double>(classes_.size() - 1);
  const auto function = getColorMapModel()->getColorTransferFunction(ColorMapModel::Interval(0.0, top));
  double rgb[3];
  function->GetColor(static_cast<double>(classValue), rgb);
  // The casts cut off the fraction: a channel of 0.5 becomes 127, not 128.
  return QColor(static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255), 255);
}

QColor LabelsModel::getClassColor(std::size_t classValue) const {
  const ColorMapModel* map = getColorMapModel();
  if (map->getColorMapName() != "Manual") return mapColor(classValue);
  const QList<QColor>& colors = map->getManualColors();
  // A class beyond the list gets an invalid QColor, which a caller can tell by isValid().
  return classValue < static_cast<std::size_t>(colors.size()) ? colors[static_cast<int>(classValue)] : QColor();
}

void LabelsModel::setClassColor(std::size_t classValue, const QColor& color) {
  if (!labels_) return;
  // Only this colour is written to the labels. The palette built below goes to the colour map
  // alone.
  labels_->setMetaValue(labelsModelColorKey(classValue), color.name().toStdString());
  QList<QColor> palette;
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    const std::string stored = labels_->getMetaValue(labelsModelColorKey(i));
    if (stored.empty()) {
      // A class without a stored colour keeps the one it shows now: with three classes on "Jet"
      // and class 1 set to red, classes 0 and 2 stay as they were. This reads the current map, so
      // the palette must be complete before the map is changed.
      palette.push_back(getClassColor(i));
    } else {
      QColor storedColor;
      storedColor.setNamedColor(QString::fromStdString(stored));
      palette.push_back(storedColor);
    }
  }
  getColorMapModel()->setManualColors(palette);
  getColorMapModel()->setColorMap("Manual", 0, 0);
}

QString LabelsModel::getClassName(std::size_t classValue) const {
  if (!labels_) return QString();
  // Qt's standard-string conversions are UTF-8 both ways.
  return QString::fromStdString(labels_->getMetaValue(labelsModelNameKey(classValue)));
}

void LabelsModel::setClassName(std::size_t classValue, const QString& name) {
  if (!labels_) return;
  labels_->setMetaValue(labelsModelNameKey(classValue), name.toStdString());
}

void LabelsModel::emitHidden() {
  labelsModelLog.info() << "emit hiddenChanged( " << labelsModelJoin(hidden_) << " )";
  Q_EMIT hiddenChanged(hidden_);
  labelsModelLog.info() << "done emit hiddenChanged";
}

void LabelsModel::emitHighlighted() {
  labelsModelLog.info() << "emit highlightedChanged( " << labelsModelJoin(highlighted_) << " )";
  Q_EMIT highlightedChanged(highlighted_);
  labelsModelLog.info() << "done emit highlightedChanged";
}

void LabelsModel::hide(std::size_t classValue) {
  // Spots without a class cannot be hidden. Hiding a class that is already hidden leaves the set
  // alone but still sends the signal.
  if (classValue == NO_CLASS) return;
  hidden_.insert(classValue);
  emitHidden();
}

void LabelsModel::highlight(std::size_t classValue) {
  if (classValue == NO_CLASS) return;
  highlighted_.insert(classValue);
  emitHighlighted();
}

void LabelsModel::setHiddenClasses(const ClassSet& classes) {
  hidden_ = classes;
  emitHidden();
}

void LabelsModel::setHighlightedClasses(const ClassSet& classes) {
  highlighted_ = classes;
  emitHighlighted();
}

void LabelsModel::clearHidden() {
  hidden_.clear();
  emitHidden();
}

void LabelsModel::clearHighlighted() {
  highlighted_.clear();
  emitHighlighted();
}

void LabelsModel::setHighlightColor(const QColor& color) {
  highlightColor_ = color;
  // The set is unchanged; it is signalled again so that listeners draw it in the new colour.
  emitHighlighted();
}

void LabelsModel::clear() { setLabels(nullptr); }

bool LabelsModel::update() {
  // Clearing goes through setLabels, which stores the state of the outgoing labels;
  // storeStateInLabels makes this same test and so writes nothing to labels that are gone.
  if (labels_ && labelsModelGone(*labels_)) {
    clear();
    return false;
  }
  const QString nameBefore = StorageObjectBasicInformation::getName();
  StorageObjectBasicInformation::update(labels_);
  if (nameBefore != StorageObjectBasicInformation::getName()) {
    labelsModelLog.info() << "emit nameChanged( " << StorageObjectBasicInformation::getName().toStdString() << " )";
    Q_EMIT nameChanged();
    labelsModelLog.info() << "done emit nameChanged";
  }
  return true;
}

// The operations that led to the classes go with the labels, so that they come back the same.
void LabelsModel::storeStateInLabels() {
  const auto* labels = interactive();
  if (!labels || labelsModelGone(*labels_) || !labels->getClusteringTree()) return;
  const LabelsModelHistory history = labels->getHistory();
  if (history.empty()) {
    // A state left from earlier would otherwise be replayed at the next load, although the classes
    // no longer come from any operation.
    if (labels_->hasMetaValue("State")) labels_->removeMetaValue("State");
  } else {
    labels_->setMetaValue("State", labelsModelStateText(history, false));
  }
}

// A state that the tree refuses half-way keeps the classes up to the refused step.
void LabelsModel::replayState(const std::string& text) {
  auto* labels = interactive();
  if (!labels || text.empty()) return;
  // Does not take the classes; the callers do that afterwards, as a partly replayed state changes
  // them too. Exceptions of other types go on to the caller, and setLabels treats them as a failed
  // load.
  try {
    labels->replay(labelsModelParseState(text));
  } catch (const tavri::ms::ClusteringTreeException& e) {
    labelsModelLog.warning() << "The state \"" << text << "\" of labels " << labels_->getName().toString()
                             << " cannot be replayed: " << e.what();
  }
}

// Runs after the tree has changed and before the signal of the operation, so that listeners read
// the new classes. The hidden and highlighted sets are emptied because their values may name other
// classes now.
void LabelsModel::finishTreeOperation() {
  takeClasses();
  clearHidden();
  clearHighlighted();
}

void LabelsModel::expand(std::size_t node) {
  auto* labels = interactive();
  if (!labels || node == NO_CLASS) return;
  try {
    // A refused split is reported and ends the call before the classes are taken, so the model
    // stays as it was and no signal is sent.
    labels->split(node);
  } catch (const tavri::ms::ClusteringTreeException& e) {
    showErrorBox(nullptr, QMessageBox::Information, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  finishTreeOperation();
  labelsModelLog.info() << "emit expanded( " << node << " )";
  Q_EMIT expanded(static_cast<int>(node));
  labelsModelLog.info() << "done emit expanded";
}

void LabelsModel::collapse(const std::vector<bool>& path) {
  auto* labels = interactive();
  if (!labels) return;
  try {
    // Same order as in expand: the tree first, then the classes, then the signal; a refusal ends
    // the call before the last two.
    labels->collapse(path);
  } catch (const tavri::ms::ClusteringTreeException& e) {
    showErrorBox(nullptr, QMessageBox::Information, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  finishTreeOperation();
  labelsModelLog.info() << "emit collapsed";
  Q_EMIT collapsed();
  labelsModelLog.info() << "done emit collapsed";
}

void LabelsModel::merge(std::size_t a, std::size_t b) {
  auto* labels = interactive();
  if (!labels || a == NO_CLASS || b == NO_CLASS) return;
  try {
    labels->merge(a, b);
    finishTreeOperation();
  } catch (const tavri::ms::ClusteringTreeException& e) {
    showErrorBox(nullptr, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
  }
  labelsModelLog.info() << "emit merged( " << a << ", " << b << " )";
  Q_EMIT merged(static_cast<int>(a), static_cast<int>(b));
  labelsModelLog.info() << "done emit merged";
}

// Takes the set by value because the loop uses it up, and because merge() can clear the hidden and
// highlighted sets, from which a caller may have got it.
void LabelsModel::mergeClasses(ClassSet classes) {
  if (!interactive()) return;
  // Compares only the sizes, so the caller has to pass classes that exist. Two classes out of two
  // are refused, two out of three are merged.
  if (classes.size() == classes_.size()) {
    prompts().information(nullptr, tr("Error"),
                             tr("Can not merge all clusters, there must be at least 2 clusters left"), QMessageBox::Ok);
    return;
  }
  while (classes.size() > 1) {
    // Each round merges the largest class with the smallest: 1, 3 and 6 become merge(1, 6), then
    // merge(1, 3). Going down from the top means that the values still waiting lie below the one
    // just merged, in case a merge shifts those above it. Fewer than two classes merge nothing.
    const auto largest = std::prev(classes.end());
    merge(*classes.begin(), *largest);
    classes.erase(largest);
  }
}

void LabelsModel::reset(std::size_t node) {
  auto* labels = interactive();
  if (!labels) return;
  // Unlike in expand and collapse, no message is shown here: the caller gets the exception, and
  // "resetted" is not sent.
  try {
    labels->reset(node);
  } catch (...) {
    // The tree may stop part-way (more classes than spots); the classes follow it, the error goes on.
    takeClasses();
    throw;
  }
  finishTreeOperation();
  labelsModelLog.info() << "emit resetted( " << node << " )";
  Q_EMIT resetted(static_cast<int>(node));
  labelsModelLog.info() << "done emit resetted";
}

void LabelsModel::undo() {
  auto* labels = interactive();
  if (!labels) return;
  labels->undo();
  // The earlier classes are not kept anywhere in the model, so after an undo they too have to be
  // taken from the labels.
  finishTreeOperation();
  labelsModelLog.info() << "emit undone";
  Q_EMIT undone();
  labelsModelLog.info() << "done emit undone";
}

void LabelsModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  ColormapAndTransparencyModel::saveState(state);
  if (labels_) {
    state.setValue("ID", labels_->getId());
    if (const auto* labels = interactive(); labels && labels->getClusteringTree()) {
      const LabelsModelHistory history = labels->getHistory();
      // Without operations no key is written, and restoreState takes an empty text as nothing to
      // replay. The same holds for the two class sets below.
      if (!history.empty()) state.setValue("State", labelsModelStateText(history, true));
    }
  }
  if (!hidden_.empty()) state.setValue("HiddenClasses", labelsModelJoin(hidden_));
  if (!highlighted_.empty()) state.setValue("HighlightedClasses", labelsModelJoin(highlighted_));
  state.leaveGroup();
}

void LabelsModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  ColormapAndTransparencyModel::restoreState(state);
  const std::shared_ptr<tavri::ms::IStorage> storage = getModel() ? getModel()->getStorage() : nullptr;
  const std::string id = state.getValue("ID");
  std::shared_ptr<tavri::ms::Labels> labels;
  if (!id.empty() && storage) labels = std::dynamic_pointer_cast<tavri::ms::Labels>(storage->getObject(id));
  // Warns when an ID was saved but leads to no labels, be it that there is no storage, no such
  // object or one of another type; the model then goes on without labels. A bookmark without an ID
  // was made without labels and gives no message.
  if (!labels && !id.empty()) {
    prompts().warning(nullptr, tr("Error"), tr("Failed to load Labels %0").replace("%0", QString::fromStdString(id)),
                         QMessageBox::Ok);
  }
  // Must come before the hidden and highlighted classes are read, because setting other labels
  // clears both sets.
  setLabels(labels);
  const std::string history = state.getValue("State");
  if (interactive() && !history.empty()) {
    replayState(history);
    // replayState leaves classes_ and labelVector_ alone, so they are brought up to date before
    // the signal, which here carries the number of classes.
    takeClasses();
    labelsModelLog.info() << "emit resetted( " << classes_.size() << " )";
    Q_EMIT resetted(static_cast<int>(classes_.size()));
    labelsModelLog.info() << "done emit resetted";
  }
  hidden_.clear();
  labelsModelAddParts(state.getValue("HiddenClasses"), hidden_);
  emitHidden();
  labelsModelAddParts(state.getValue("HighlightedClasses"), highlighted_);
  emitHighlighted();
  state.leaveGroup();
}
