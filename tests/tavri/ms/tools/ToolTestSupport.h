#pragma once

#include <boost/signals2/connection.hpp>
#include <string>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/StorageObject.h"

namespace tavri::test {

/// Makes every mean spectrum vanish as soon as it is stored: a region's mean spectrum then
/// stays missing after it was computed.
inline void dropMeanSpectraWhenStored(ms::IStorage& storage) {
  storage.objectAdded.connect([&storage](const std::string& id, const std::string& type) {
    if (type == "MeanSpectrum") storage.removeObject(*storage.getObject(id));
  });
}

}  // namespace tavri::test
