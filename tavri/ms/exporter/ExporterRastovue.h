#pragma once

#include <memory>
#include <string>

namespace tavri::ms {
class StorageObject;
}

namespace tavri::ms::exporter {

/// True for every kind of m/z range, and for segmentations of projects imported from
/// Rastovue acquisitions (those whose global meta information has the group "Dornet importer").
bool canExportToRastovue(const std::shared_ptr<StorageObject>& object);

/// Writes the object for Rastovue at the UTF-8 path: an m/z range as a result list (every
/// interval in "#5555ff"), labels as a clustering file, interactive labels as a clustering-tree
/// file, their spots named by the project's spot names. Other objects write nothing. Errors of
/// the writers and of the storage propagate.
void exportToRastovue(const std::shared_ptr<StorageObject>& object, const std::string& path);

}  // namespace tavri::ms::exporter
