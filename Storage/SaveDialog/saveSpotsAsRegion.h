#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QString;
class QWidget;

namespace tavri::ms {
class IStorage;
class Region;
}  // namespace tavri::ms

/// Names and places a new region of the spots (ascending, each once) through the save dialog,
/// run through the prompts, and records where it came from and its colour. Null when the user
/// cancels or chooses no region as its parent.
std::shared_ptr<tavri::ms::Region> saveSpotsAsRegion(QWidget* parent, tavri::ms::IStorage& storage,
                                                     const std::vector<std::uint64_t>& spots,
                                                     const QString& title, const QString& createdFrom);
