#pragma once

#include <string>

namespace tavri::ms::importer::dornet {

/// How createSequenceSource opened a sequence; the caller creates it, the factory fills it.
struct SequenceOpenResult {
  /// 0 opened with the first back end, 1 with the fallback, 2 not opened.
  int status = 0;
  /// Status 1: the first back end's error; status 2: the whole failure report; else empty.
  std::string message;
};

}  // namespace tavri::ms::importer::dornet
