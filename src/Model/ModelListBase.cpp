/*
 * Holds the models in a vector that owns them and remembers the current one by pointer, so a
 * reorder leaves it on the same member. Members enter through append(), which a subclass's add()
 * is expected to call, and are deleted by removeAt(), clear() or the destructor. These take the
 * current pointer off a member before deleting it. saveState() names the members by position;
 * restoreState() walks the sorted group names, refills the list or its existing members, and then
 * picks the current one.
 */
#include "src/Model/ModelListBase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "tavri/ms/MetaInformation.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger modelListLog("ModelList");

// "00000", "00001", ...: at least five digits, so that byte order is list order.
std::string modelListEntryName(std::size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%05zu", index);
  return text;
}

}  // namespace

ModelListBase::ModelListBase(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent) {}

ModelListBase::~ModelListBase() {
  // Members die without list signals; their destroyed signals still reach listeners.
  const auto members = std::move(models_);
  // Emptied before the deletes, so a destroyed handler that asks indexOf() gets -1 instead of
  // finding a dying member.
  models_.clear();
  current_ = nullptr;
  for (ModelsBase* member : members) delete member;
}

int ModelListBase::indexOf(QObject* model) const {
  const auto found = std::find(models_.begin(), models_.end(), model);
  return found == models_.end() ? -1 : static_cast<int>(found - models_.begin());
}

void ModelListBase::setCurrentIndex(std::size_t index) {
  // Any index past the end maps to null, which is why callers pass size() to mean no current
  // member.
  ModelsBase* next = index < models_.size() ? models_[index] : nullptr;
  if (next == current_) return;
  current_ = next;
  Q_EMIT currentChanged();
}

void ModelListBase::setCurrent(ModelsBase* model) {
  const int index = indexOf(model);
  setCurrentIndex(index < 0 ? models_.size() : static_cast<std::size_t>(index));
}

void ModelListBase::remove(ModelsBase* model) {
  const int index = indexOf(model);
  if (index >= 0) removeAt(index);
}

void ModelListBase::removeAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= models_.size()) return;
  ModelsBase* member = models_[index];
  // Runs while the member is still in place: removing current 3 selects 2, and removing 0 selects
  // 1, which then slides down to 0. For a sole member, 1 is past the end and gives none.
  if (member == current_) setCurrentIndex(index == 0 ? 1 : static_cast<std::size_t>(index - 1));
  // Erased before the delete, so destroyed handlers see the list without it.
  models_.erase(models_.begin() + index);
  delete member;
}

void ModelListBase::swap(int index1, int index2) {
  const auto count = static_cast<int>(models_.size());
  if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count || index1 == index2) return;
  std::swap(models_[index1], models_[index2]);
  Q_EMIT swapped(index1, index2);
}

void ModelListBase::beginBulkChange() {
  // The count is already 1 when the signal goes out, so isInBulkChange() is true in its handlers.
  if (bulkChangeCount_++ == 0) Q_EMIT beginBulkChangeSignal();
}

void ModelListBase::endBulkChange() {
  // An unmatched end is dropped; decrementing zero would wrap the unsigned count.
  if (bulkChangeCount_ == 0) return;
  if (--bulkChangeCount_ == 0) Q_EMIT endBulkChangeSignal();
}

bool ModelListBase::updateAll() {
  bool changed = false;
  // Iterates over a copy, so a member appended during an update cannot invalidate the loop.
  for (ModelsBase* member : std::vector<ModelsBase*>(models_)) {
    if (member->update()) changed = true;
  }
  return changed;
}

void ModelListBase::saveState(tavri::ms::MetaInformation& state) {
  modelListLog.info() << "Saving State";
  state.enterGroup(getName());
  for (std::size_t i = 0; i < models_.size(); ++i) {
    // Renamed on each save because the name is the group: the member now at position 2 is written
    // as "00002", whatever it was called before.
    models_[i]->setName(modelListEntryName(i));
    models_[i]->saveState(state);
  }
  if (current_ != nullptr) state.setValue("CurrentIdx", std::to_string(indexOf(current_)));
  state.leaveGroup();
  modelListLog.info() << "Done saving State";
}

void ModelListBase::restoreState(tavri::ms::MetaInformation& state) { restoreState(state, true); }

void ModelListBase::restoreState(tavri::ms::MetaInformation& state, bool recreate) {
  modelListLog.info() << "Restoring State";
  if (recreate) clear();
  state.enterGroup(getName());
  std::vector<std::string> names = state.getGroups();
  std::sort(names.begin(), names.end());
  const bool bulk = names.size() > 5;
  if (bulk) beginBulkChange();
  std::size_t next = 0;
  for (const std::string& name : names) {
    ModelsBase* member = nullptr;
    if (recreate) {
      // added() is emitted here, before the member has its stored name and state.
      member = add();
    } else if (next < models_.size()) {
      member = models_[next++];
    } else {
      break;
    }
    member->setName(name);
    member->restoreState(state);
    // Storage notices queued meanwhile may run here; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (state.hasValue("CurrentIdx")) {
    std::uint64_t index = models_.size();
    std::istringstream text(state.getValue("CurrentIdx"));
    text.imbue(std::locale::classic());
    text >> index;
    // Text that is no number, or one too large, fails to parse and leaves no current member.
    setCurrentIndex(text.fail() ? models_.size() : static_cast<std::size_t>(index));
  } else {
    // Without a stored index the last member becomes current.
    setCurrentIndex(models_.empty() ? 0 : models_.size() - 1);
  }
  state.leaveGroup();
  if (bulk) endBulkChange();
  modelListLog.info() << "Done restoring State";
}

void ModelListBase::clear() {
  modelListLog.info() << "Removing all models";
  // Done first, so currentChanged() handlers run while the old members still exist.
  setCurrentIndex(models_.size());
  const bool bulk = !isInBulkChange();
  if (bulk) beginBulkChange();
  const auto members = std::move(models_);
  models_.clear();
  for (ModelsBase* member : members) delete member;
  if (bulk) endBulkChange();
  modelListLog.info() << "Done removing all models";
}

void ModelListBase::append(ModelsBase* member) {
  models_.push_back(member);
  Q_EMIT added(static_cast<int>(models_.size()) - 1);
}

ModelsBase* ModelListBase::memberAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= models_.size()) {
    throw std::invalid_argument("ModelList index out of bounds");
  }
  return models_[index];
}
