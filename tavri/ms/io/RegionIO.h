#pragma once

#include <boost/property_tree/ptree.hpp>  // for the returned tree

#include <memory>

#include "tavri/ms/AbstractRegion.h"

namespace tavri::ms::io {

/// One region as the region object of an exchange file: its meta information, its own
/// attribute values and its outline.
class RegionIO {
public:
  /// A null region is the library's null-object assertion.
  explicit RegionIO(std::shared_ptr<AbstractRegion> region);

  /// Members "metaInformation", "attributes" and "polygons", in this order; every value a
  /// text. Empty objects are empty nodes, written as the empty string.
  boost::property_tree::ptree toPropertyTree() const;

private:
  std::shared_ptr<AbstractRegion> region_;
};

}  // namespace tavri::ms::io
