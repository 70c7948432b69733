/*
 * Passes the serializer's bytes and flushes straight to the wrapped stream; a failed write shows
 * only in that stream's state.
 */
#include "tavri/ms/exporter/imzml/StdStreamFormatTarget.h"

#include <ostream>

namespace tavri::ms::exporter::imzml {

void StdStreamFormatTarget::writeChars(const XMLByte* bytes, XMLSize_t count, xercesc::XMLFormatter*) {
  stream_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

void StdStreamFormatTarget::flush() { stream_.flush(); }

}  // namespace tavri::ms::exporter::imzml
