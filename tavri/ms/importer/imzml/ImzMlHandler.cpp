#include "tavri/ms/importer/imzml/ImzMlHandler.h"

#include <xercesc/sax2/Attributes.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

namespace {

std::string safeTranscode(const XMLCh* text) { return xercesToUtf8(text); }

}  // namespace

ImzMlHandler::ImzMlHandler() = default;

void ImzMlHandler::startDocument() {
  objectStack_.clear();
  root_ = ImzmlTag();
  groups_.reset();
  parsedSpectra_.clear();
}

void ImzMlHandler::endDocument() {
  if (!objectStack_.empty()) {
    throw InvalidImzmlException("ImzMlHandler: invalid xml");
  }
}

void ImzMlHandler::startElement(const XMLCh*, const XMLCh*, const XMLCh* qname,
                                const xercesc::Attributes& attributes) {
  ImzmlTag tag(safeTranscode(qname));
  for (XMLSize_t index = 0; index < attributes.getLength(); ++index) {
    tag.setAttribute(safeTranscode(attributes.getQName(index)), safeTranscode(attributes.getValue(index)));
  }
  if (tag.name() == "spectrumList" && objectStack_.size() == 2 && parsedSpectra_.empty()) {
    reserveSpectra(tag.attribute("count"));
  }
  if (objectStack_.empty()) {
    root_ = std::move(tag);
    objectStack_.push_back(&root_);
  } else {
    objectStack_.push_back(&objectStack_.back()->addChild(tag));
  }
}

void ImzMlHandler::endElement(const XMLCh*, const XMLCh*, const XMLCh* qname) {
  TAVRI_ASSERT(safeTranscode(qname) == objectStack_.back()->name(), "ImzMlHandler: Invalid xml, closing invalid element");
  const auto& tag = *objectStack_.back();
  if (objectStack_.size() == 2 && tag.name() == ReferenceableParamGroupList::kElement) {
    groups_.emplace(tag);
  }
  if (isSpectrumOfRun() && groups_) {
    try {
      parsedSpectra_.emplace_back(tag, *groups_);
    } catch (const InvalidImzmlException& refused) {
      throw InvalidImzmlException(describeSpectrum(parsedSpectra_.size(), tag.attribute("id")) + ": " + refused.what());
    }
    objectStack_.pop_back();
    objectStack_.back()->removeLastChild();
    return;
  }
  objectStack_.pop_back();
}

void ImzMlHandler::reserveSpectra(const std::string& count) {
  // The count comes from outside: it only saves regrowing the list, so it is capped and a text
  // that is no number is left to the model build to refuse.
  constexpr std::uint64_t kReserveLimit = std::uint64_t{1} << 20;
  std::uint64_t expected = 0;
  for (const char c : count) {
    if (c < '0' || c > '9') return;
    expected = std::min(kReserveLimit, expected * 10 + static_cast<std::uint64_t>(c - '0'));
  }
  parsedSpectra_.reserve(expected);
}

bool ImzMlHandler::isSpectrumOfRun() const {
  return objectStack_.size() == 4 && objectStack_[3]->name() == Spectrum::kElement &&
         objectStack_[2]->name() == "spectrumList" && objectStack_[1]->name() == "run";
}

}  // namespace tavri::ms::importer::imzml
