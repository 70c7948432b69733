#pragma once

#include <map>
#include <string>
#include <vector>

#include "tavri/ms/PolygonSet.h"

namespace tavri::ms::storage::hdf5 {
class HDF5File;
}

namespace tavri::test {

/// A new group with the tags "type", "name" ("" leaves it out) and any further tags.
void addObject(ms::storage::hdf5::HDF5File& file, const std::string& path, const std::string& type,
               const std::string& name = "", const std::map<std::string, std::string>& tags = {});

/// The lines of a text in sorted order, each ended by a line feed.
std::string sortedLines(const std::string& text);

/// "(x,y)(x,y)...;" per polygon, for comparing outlines.
std::string dumpPolygonSet(const ms::PolygonSet& polygons);

/// The bytes of a file.
std::string readFileBytes(const std::string& fileName);

/// h5py's view of a project file: one line per link below the root, depth first in name order,
/// "<path> <type tag>" for groups ("-" without one) and "<path> = <value>" for datasets of at most
/// eight elements (strings as text, numbers as Python prints them), "<path> [<n> values]" for
/// longer ones. Hard-linked objects appear under every name.
std::string dumpProjectLayout(const std::string& folder, const std::string& fileName);

/// h5py's view of the attributes of one object: "<name> = <value>" per line, in name order.
std::string dumpAttributes(const std::string& folder, const std::string& fileName, const std::string& path);

}  // namespace tavri::test
