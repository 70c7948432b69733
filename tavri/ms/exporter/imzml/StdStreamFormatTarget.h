#pragma once

// Included only by the document writer's .cpp: it brings the Xerces headers.
#include <xercesc/framework/XMLFormatter.hpp>

#include <iosfwd>

namespace tavri::ms::exporter::imzml {

/// The serializer's sink over a standard output stream it does not own; bytes go through
/// unchanged. Write errors stay in the stream's state for the caller to test.
class StdStreamFormatTarget : public xercesc::XMLFormatTarget {
public:
  explicit StdStreamFormatTarget(std::ostream& stream) : stream_(stream) {}

  void writeChars(const XMLByte* bytes, XMLSize_t count, xercesc::XMLFormatter* formatter) override;
  void flush() override;

private:
  std::ostream& stream_;
};

}  // namespace tavri::ms::exporter::imzml
