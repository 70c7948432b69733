/*
 * Fills a combo box with the open project's m/z ranges and shows the interval count of the current
 * one behind its name. The count follows the base class's signal for a changed current object.
 */
#include "src/Modules/MzRangeSelector.h"

#include <QString>

#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"

MzRangeSelector::MzRangeSelector(QWidget* parent) : StorageObjectComboBox(parent) {
  connect(this, &StorageObjectComboBox::currentObjectChanged, this, &MzRangeSelector::onCurrentObjectChanged);
}

MzRangeSelector::~MzRangeSelector() = default;

// For the empty entry, or an object that is no m/z range, the cast gives null and the suffix is
// cleared, so no count of an earlier range stays behind.
void MzRangeSelector::onCurrentObjectChanged(tavri::ms::StorageObjectPtr object) {
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(object);
  setSuffix(range ? tr("(%1 m/z intervals)").arg(range->getIntervals().size()) : QString());
}

void MzRangeSelector::showRangesOf(TavriLabModel& model, Initial initial) {
  const auto& storage = model.getStorage();
  if (!storage) {
    setObjects({}, nullptr);
    return;
  }
  const auto ranges = storage->getMzRanges();
  setObjects(tavri::ms::StorageObjectPtrList(ranges.begin(), ranges.end()), nullptr);
  // The null object is the empty entry; it is added before the selection below, which may need it.
  addObject(nullptr);
  if (initial == Initial::ProjectCurrent) {
    setCurrentObjectById(model.getMzRangeModel().getId());
  } else {
    setCurrentObject(nullptr);
  }
}
