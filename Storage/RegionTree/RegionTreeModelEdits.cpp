// The edits of names and attribute values: they move regions between the value regions of an
// attribute in the project, then bring the affected rows up to date themselves.
#include <QMessageBox>
#include <QPersistentModelIndex>

#include <exception>
#include <map>
#include <unordered_set>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeModelItem.h"
#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"

namespace {

// Null entries and regions that are not ordinary ones fail the cast and drop out, so the caller's
// list may be mixed. The order of the rest is kept.
std::vector<tavri::ms::RegionPtr> regionTreeModelEditRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  std::vector<tavri::ms::RegionPtr> result;
  for (const auto& region : regions) {
    if (auto plain = std::dynamic_pointer_cast<tavri::ms::Region>(region)) result.push_back(std::move(plain));
  }
  return result;
}

}  // namespace

void RegionTreeModel::showEditError(const QString& text) const {
  showErrorBox(nullptr, QMessageBox::Warning, tr("Error"), text);
}

// Renames through the node's record. A value region that takes the name of another value of its
// attribute is a merge, which needs the user's consent. Whatever else changes is written directly,
// followed by a refresh of the places that show the name. An exception from the project ends in an
// error box and false.
bool RegionTreeModel::setNameData(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value,
                                  int role) {
  BusyScope busy(busy_);
  const QString text = value.toString();
  const auto region = node->getRegion();
  try {
    const auto valueRegion = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(region);
    if (role == Qt::EditRole && valueRegion) {
      // Tested before an ObjectName is built from the text; an invalid name ends the edit with
      // false and no message.
      if (!tavri::ms::ObjectName::isValid(text.toStdString())) return false;
      const tavri::ms::ObjectName name(text.toStdString());
      const auto attribute = valueRegion->getAttributeRegion();
      for (const auto& other : attribute ? attribute->getValues() : std::vector<tavri::ms::AttributeValueRegionPtr>()) {
        // The value itself is skipped by id, so typing its present name again asks nothing.
        if (other->getId() == valueRegion->getId() || other->getName() != name) continue;
        const auto answer = prompts().question(
            nullptr, tr("Question"),
            tr("An attribute value with the name %1 already exists. Do you want to merge the values?").arg(text),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer != QMessageBox::Yes) return false;
        node->getRecord().setData(index, value, Qt::EditRole);
        // The merge may remove this node's value: the node is not touched after this.
        if (IRegionTreeModelItem* attributeNode = nodeOf(indexOfRegion(attribute))) {
          // Brings the rows below the attribute in step, so the row of a value that the merge
          // removed goes away.
          attributeNode->update();
        }
        // Whichever value survived, its regions show its name.
        for (const auto& value : attribute->getValues()) updateItem(value, true);
        return true;
      }
    }
    if (node->getRecord().setData(index, value, role)) Q_EMIT dataChanged(index, index, {});
    if (const auto attribute = std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(region)) {
      // The stored name may differ from the typed one (made unique); the header shows it too.
      if (node->getRecord().refresh()) emitItemDataChanged(node);
      // Section 0 is the name column, so the attribute at position i has its header in section i +
      // 1: position 2 is redrawn as section 3.
      for (std::size_t i = 0; i < attributes_.size(); ++i) {
        if (attributes_[i]->getId() != attribute->getId()) continue;
        Q_EMIT headerDataChanged(Qt::Horizontal, static_cast<int>(i) + 1, static_cast<int>(i) + 1);
      }
    }
    if (valueRegion) updateItem(valueRegion, true);
  } catch (const std::exception& error) {
    showEditError(QString::fromStdString(error.what()));
    return false;
  }
  return true;
}

// Writes the cell through setAttributeValue, then refreshes in a fixed order: the attribute's own
// subtree, the region's ancestors, the region with what lies below it. An unchanged value counts
// as written too, so propertyValueChanged follows then as well.
bool RegionTreeModel::setAttributeData(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value) {
  // Updating the attribute's node can insert and remove rows, which would leave a plain index
  // pointing at the wrong place. The region and the attribute are fetched up front for the same
  // reason: the node may be deleted by that update and is not used after the write.
  const QPersistentModelIndex edited(index);
  const auto region = node->getRegion();
  const auto attribute = attributeOfColumn(index.column());
  if (!setAttributeValue(index, node, value)) return false;
  try {
    // The write may add or remove values below the attribute, and this row with them.
    if (IRegionTreeModelItem* attributeNode = nodeOf(indexOfRegion(attribute))) {
      attributeNode->update();
    }
    // Walks up until the first parent that is no ordinary region. For A > B > C with C edited, B
    // is refreshed and then A, without their other sub-regions.
    for (auto ancestor = region->getParent(); ancestor && ancestor->getType() == "Region";
         ancestor = ancestor->getParent()) {
      updateAttribute(ancestor, attribute, false);
    }
    updateAttribute(region, attribute, true);
  } catch (const std::exception& error) {
    showEditError(QString::fromStdString(error.what()));
    return false;
  }
  Q_EMIT propertyValueChanged(edited);
  return true;
}

// Moves the region out of the value region that holds it and into the one for the new text. The
// text is parsed before anything is taken away, so a text of the wrong type leaves the project as
// it was. The rows are not refreshed here; setAttributeData does that for a single edit, and other
// callers must do it themselves.
bool RegionTreeModel::setAttributeValue(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value) {
  const auto region = node ? std::dynamic_pointer_cast<tavri::ms::Region>(node->getRegion()) : nullptr;
  if (!region) return false;
  const auto attribute = attributeOfColumn(index.column());
  if (!attribute) return false;
  // Sent before the text is looked at, so it may be followed by no change at all: listeners cannot
  // take it as proof of a write.
  Q_EMIT beforePropertyValueChanged();
  const std::string text = value.toString().toStdString();
  try {
    const auto old = attribute->getValueOfRegion(*region, false);
    tavri::ms::AttributeValuePtr typed;
    // An empty text leaves typed null. The region then loses its old value and gets no new one,
    // which is how a cell is cleared.
    if (!text.empty()) {
      try {
        typed = tavri::ms::createAttributeValue(attribute->getValueType(), text);
      } catch (const std::exception&) {
        return false;
      }
      // The same value again: taking it away would remove and re-create it, colour and all.
      if (old && old->getName().toString() == typed->toString()) return true;
    }
    BusyScope busy(busy_);
    if (old) {
      const auto members = old->getRegions();
      if (members.size() == 1 && members.front() && members.front()->getId() == region->getId()) {
        // The value goes with its last region: taking the region away first would make the
        // project recompute the attribute's outline once more for nothing.
        attribute->removeValue(*old);
      } else {
        old->removeRegion(region);
        // The value stays as long as something lies below it: with members A and B and A edited, B
        // remains and the value is kept.
        if (old->getChildren().empty()) attribute->removeValue(*old);
      }
    }
    if (typed) {
      try {
        if (const auto target = attribute->getOrCreateValue(typed)) target->addRegion(region);
      } catch (const std::exception&) {
        // Refused by the project's rules: the region is left without a value of its own.
      }
    }
  } catch (const std::exception& error) {
    showEditError(QString::fromStdString(error.what()));
    return false;
  }
  // Also reached when the new value was refused. The old one is already gone by then, so the
  // caller has to refresh the row in that case too.
  return true;
}

void RegionTreeModel::beginEditBatch() {
  // Only the step from 0 to 1 opens the bulk change. In begin, begin, end, end the first call
  // switches it on and the fourth switches it off.
  if (editBatches_++ > 0) return;
  for (const auto& node : topLevelItems_) {
    // Group nodes fail the cast and are passed over; the first top-level region that has a storage
    // supplies it. If there is none, the batch is still counted but no bulk change is opened.
    const auto* regionNode = dynamic_cast<const RegionTreeModelItem*>(node.get());
    const auto region = regionNode ? regionNode->getRegion() : nullptr;
    if (region && (batchStorage_ = region->getStorage())) break;
  }
  if (batchStorage_) batchStorage_->setBulkChange(true);
}

void RegionTreeModel::endEditBatch() {
  // An end without a begin is ignored, so the counter cannot fall below 0 and spoil the next
  // batch.
  if (editBatches_ == 0 || --editBatches_ > 0) return;
  // Taken out of the member first: closing the bulk change informs the project's observers, and by
  // then the model already stands outside the batch, even if the closing throws.
  const auto storage = std::move(batchStorage_);
  batchStorage_.reset();
  if (!storage) return;
  // Runs from a guard's destructor too; closing flushes the project, which may fail (a full disk).
  try {
    storage->setBulkChange(false);
  } catch (const std::exception& error) {
    showEditError(QString::fromStdString(error.what()));
  }
}

// Sorts the cells by column so that each attribute handles its regions in one go: three rows
// selected across two attribute columns are six cells but two passes.
void RegionTreeModel::setAttributeValues(const QModelIndexList& indexes, const QVariant& value) {
  if (indexes.isEmpty()) return;
  std::vector<QModelIndexList> columns(attributes_.size());
  for (const QModelIndex& index : indexes) {
    // Column 0 holds names and is left out, as are columns past the last attribute. Column c goes
    // to slot c - 1, the attribute's position in attributes_.
    if (index.column() >= 1 && index.column() <= static_cast<int>(attributes_.size())) {
      columns[static_cast<std::size_t>(index.column() - 1)].append(index);
    }
  }
  BusyScope busy(busy_);
  try {
    for (std::size_t position = 0; position < columns.size(); ++position) {
      const QModelIndexList& cells = columns[position];
      if (cells.isEmpty()) continue;
      const auto attribute = attributes_[position];
      std::vector<tavri::ms::AbstractRegionPtr> regions;
      std::vector<tavri::ms::AttributeValueRegionPtr> oldValues;
      for (const QModelIndex& cell : cells) {
        const auto region = getRegion(cell);
        if (!region) continue;
        regions.push_back(region);
        const auto plain = std::dynamic_pointer_cast<tavri::ms::Region>(region);
        // Remembered before the write, since afterwards the attribute no longer tells which value
        // a region had. Regions without a value add a null entry, which removeEmptyValues skips.
        oldValues.push_back(plain ? attribute->getValueOfRegion(*plain, false) : nullptr);
      }
      setValueOfRegions(value, attribute, regions);
      removeEmptyValues(oldValues);
      updateAttributeOfRegions(getRegionsWithAncestors(cells), attribute);
    }
  } catch (const std::exception& error) {
    showEditError(QString::fromStdString(error.what()));
  }
}

void RegionTreeModel::setValueOfRegions(const QVariant& value, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute,
                                        const std::vector<tavri::ms::AbstractRegionPtr>& regions) {
  TAVRI_ASSERT_NOT_NULL(attribute);
  const std::string text = value.toString().toStdString();
  if (text.empty()) {
    // Clearing takes a path of its own because an empty text is not parsed as a value.
    clearValueOfRegions(regions, attribute);
    return;
  }
  try {
    const auto typed = tavri::ms::createAttributeValue(attribute->getValueType(), text);
    // Old values that may have lost their last region are not removed here; setAttributeValues
    // does that afterwards through removeEmptyValues.
    if (const auto target = attribute->getOrCreateValue(typed)) target->addRegions(regionTreeModelEditRegions(regions));
  } catch (const std::exception&) {
    // A text that is no value of the attribute's type changes nothing.
  }
}

void RegionTreeModel::clearValueOfRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                          const std::shared_ptr<tavri::ms::AttributeRegion>& attribute) {
  if (!attribute) return;
  // Grouped by value id, so that each value gives up its regions in a single call. With A and B on
  // one value, C on another and D on none, two calls follow: one for A and B, one for C.
  std::map<std::string, std::vector<tavri::ms::RegionPtr>> byValue;
  for (const auto& region : regionTreeModelEditRegions(regions)) {
    if (const auto value = attribute->getValueOfRegion(*region, false)) byValue[value->getId()].push_back(region);
  }
  const auto storage = attribute->getStorage();
  if (!storage) return;
  for (const auto& [id, members] : byValue) {
    if (const auto value = std::dynamic_pointer_cast<tavri::ms::AttributeValueRegion>(storage->getObject(id))) {
      value->removeRegions(members);
    }
  }
}

void RegionTreeModel::removeEmptyValues(const std::vector<tavri::ms::AttributeValueRegionPtr>& values) {
  std::unordered_set<std::string> seen;
  for (const auto& value : values) {
    // A bulk edit passes the same old value once for each region that had it; the set of ids lets
    // it be handled once.
    if (!value || !seen.insert(value->getId()).second) continue;
    const auto storage = value->getStorage();
    // Values that are already gone are skipped, and so are those that still have children: other
    // regions may carry them.
    if (!storage || !value->exists() || !value->getChildren().empty()) continue;
    storage->removeObject(*value);
  }
}
