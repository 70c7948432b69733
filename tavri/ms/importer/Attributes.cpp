/*
 * Answers as an empty collection; no query derives from another, so a subclass with definitions
 * must override them together.
 */
#include "tavri/ms/importer/Attributes.h"

namespace tavri::ms::importer {

Attributes::~Attributes() = default;

bool Attributes::isEmpty() const { return true; }

std::uint64_t Attributes::size() const { return 0; }

std::vector<std::shared_ptr<io::AttributeRegionImport>> Attributes::getAttributes() const { return {}; }

}  // namespace tavri::ms::importer
