#pragma once

#include <iosfwd>

namespace tavri {
class Callback;
}

namespace tavri::ms::exporter::imzml {

class Source;

/// Writes both files of an imzML export: first the binary data file (`writeIbd`), then the
/// imzML 1.1 document that refers to it, built as a DOM and serialised pretty-printed in UTF-8.
///
/// True when the document was written. False, with the reason through the callback, for a
/// missing stream ("Invalid idb stream", "Invalid xml stream"), an error or cancellation while
/// the binary data file was written, a serialisation failure and a document stream that failed
/// ("Error writing imzML file"). A cancellation while the spectra are added keeps the spectra
/// so far and still writes the document. The Xerces platform must be initialised.
bool writeImzml(const Source& source, std::ostream* documentStream, std::ostream* binaryStream, Callback& callback);

}  // namespace tavri::ms::exporter::imzml
