#pragma once

#include <iosfwd>

#include "tavri/ms/exporter/imzml/IbdLayout.h"

namespace tavri {
class Callback;
}

namespace tavri::ms::exporter::imzml {

class Source;

/// Streams the binary data file of an imzML export: a new random UUID, then per spectrum its
/// m/z values (64-bit floats, only once in continuous mode) and its intensities (32-bit
/// floats), little-endian, with the MD5 of every written byte computed on the way.
///
/// Progress every tenth spectrum, where a true answer stops the writing; a stream gone bad
/// reports "Error writing idb file". Either way the layout so far comes back with an empty
/// digest. Exceptions of the source pass through.
IbdLayout writeIbd(const Source& source, std::ostream& stream, Callback& callback);

}  // namespace tavri::ms::exporter::imzml
