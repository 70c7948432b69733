#pragma once

#include <QMetaType>

#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {
/// The list of stored objects that signals and slots carry between widgets.
using StorageObjectPtrList = std::vector<StorageObjectPtr>;
}  // namespace tavri::ms

Q_DECLARE_METATYPE(tavri::ms::StorageObjectPtr)
Q_DECLARE_METATYPE(tavri::ms::StorageObjectPtrList)
