/*
 * Collects mass ranges from the direct children of the root element of an XML result list. The
 * constructor does all the work, and a file that yields no range ends in an exception, so a
 * constructed object has at least one range.
 */
#include "tavri/ms/importer/dornet/ResultListFile.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <filesystem>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/dornet/readXmlFile.h"
#include "tavri/ms/importer/dornet/scanNumbers.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer::dornet {

namespace {

// The attribute's number; false when it is missing or holds none.
bool resultListNumber(const xercesc::DOMElement& element, const char16_t* name, double& value) {
  // A missing attribute would otherwise read as empty text.
  if (element.getAttributeNode(name) == nullptr) return false;
  return scanDoubles(xercesToUtf8(element.getAttribute(name)), "", {&value}) == 1;
}

}  // namespace

ResultListFile::ResultListFile(const std::string& path)
    : filePath_(utils::local8BitToUtf8(std::filesystem::absolute(utils::utf8ToLocal8Bit(path)).string())) {
  readXmlFile(filePath_, [this](const xercesc::DOMElement& root) {
    // Another root element leaves massRanges_ empty, which the check after reading turns into the
    // exception.
    if (xercesToUtf8(root.getTagName()) != "ImagingResults") return;
    for (auto* node = root.getFirstChild(); node != nullptr; node = node->getNextSibling()) {
      // Text and comment nodes also appear among the children, and the cast below is valid only
      // for elements.
      if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
      const auto& result = static_cast<const xercesc::DOMElement&>(*node);
      if (xercesToUtf8(result.getTagName()) != "Result" || result.getAttributeNode(u"Type") == nullptr ||
          xercesToUtf8(result.getAttribute(u"Type")) != "PkFilter") {
        continue;
      }
      double low = 0.0, high = 0.0;
      if (resultListNumber(result, u"MinMass", low) && resultListNumber(result, u"MaxMass", high)) {
        massRanges_.emplace_back(low, high);
      }
    }
  });
  if (massRanges_.empty()) throw TavriException("No valid imaging result list file");
}

}  // namespace tavri::ms::importer::dornet
