#pragma once

#include <filesystem>
#include <memory>

namespace tavri::ms {
class IStorage;
}

namespace tavri::test {

/// The project that the import of one imzML file makes, run as the import wizard runs it: an
/// import project of that file alone (the pixel size given, profile spectra) written to the
/// target with the project builder. A failed import fails the calling test and gives nothing.
std::shared_ptr<ms::IStorage> importImzml(const std::filesystem::path& imzml, const std::filesystem::path& target,
                                          double pixelSize = 20.0);

}  // namespace tavri::test
