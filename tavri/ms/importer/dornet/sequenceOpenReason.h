#pragma once

#include <string>

namespace tavri::ms::importer::dornet {

/// What the user needs beyond the readers' own words when the sequence at path did not open
/// with this message (`SequenceOpenResult::message`): that this build cannot read raw spectra
/// without the acquisition software's reader library, or that it refuses the sequence's peak
/// list because it cannot verify the acquisition software's row checks. Empty when neither is
/// the cause.
std::string sequenceOpenReason(const std::string& path, const std::string& message);

}  // namespace tavri::ms::importer::dornet
