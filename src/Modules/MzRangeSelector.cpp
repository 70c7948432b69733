#include "src/Modules/MzRangeSelector.h"

#include <QString>

#include "tavri/ms/MzRange.h"

MzRangeSelector::MzRangeSelector(QWidget* parent) : StorageObjectComboBox(parent) {
  connect(this, &StorageObjectComboBox::currentObjectChanged, this, &MzRangeSelector::onCurrentObjectChanged);
}

MzRangeSelector::~MzRangeSelector() = default;

void MzRangeSelector::onCurrentObjectChanged(tavri::ms::StorageObjectPtr object) {
  const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(object);
  setSuffix(range ? tr("(%1 m/z intervals)").arg(range->getIntervals().size()) : QString());
}
