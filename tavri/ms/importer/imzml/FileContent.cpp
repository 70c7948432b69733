/*
 * Collects the facts about the binary file from the direct cvParam children of one element,
 * choosing the field by accession and ignoring other terms. The two required facts are checked
 * only after the loop, since terms may come in any order.
 */
#include "tavri/ms/importer/imzml/FileContent.h"

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/TakenTerms.h"

namespace tavri::ms::importer::imzml {

FileContent::FileContent(const ImzmlTag& tag) : ImzmlItem(kElement, tag) {
  TakenTerms taken(name());
  for (const auto& child : tag.children()) {
    if (child.name() != CvParam::kElement) continue;
    const CvParam param(child);
    const auto& accession = param.accession();
    if (accession == "IMS:1000080") {
      try {
        uuid_ = readUuid(param.value());
      } catch (const InvalidImzmlException& refused) {
        // Rethrown with the element's and the term's names in front, so the message tells where
        // the bad UUID stood.
        throw InvalidImzmlException(name() + ": " + param.name() + ": " + refused.what());
      }
    } else if (accession == "IMS:1000030") {
      ibdBinaryType_ = IbdBinaryType::continuous;
    } else if (accession == "IMS:1000031") {
      ibdBinaryType_ = IbdBinaryType::processed;
    } else if (accession == "IMS:1000090") {
      md5_ = param.value();
    } else if (accession == "IMS:1000091") {
      sha1_ = param.value();
    } else if (accession == "MS:1000127") {
      representationType_ = RepresentationType::centroid;
    } else if (accession == "MS:1000128") {
      representationType_ = RepresentationType::profile;
    } else {
      // Skips the take below, so only terms that set a field are recorded there.
      continue;
    }
    taken.take(param);
  }
  require(ibdBinaryType_.has_value(), "Ibd binary type not specified");
  require(uuid_.has_value(), "UUID not specified");
}

// A digest term with an empty value is stored but doesn't count as a checksum.
bool FileContent::hasChecksum() const { return (sha1_ && !sha1_->empty()) || (md5_ && !md5_->empty()); }

}  // namespace tavri::ms::importer::imzml
