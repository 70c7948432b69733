#include "tavri/ms/importer/imzml/ImzMlHandler.h"

#include <xercesc/sax2/Attributes.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"

namespace tavri::ms::importer::imzml {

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
  xercesToUtf8(qname, name_);
  ImzmlTag* tag = &root_;
  if (objectStack_.empty()) {
    root_ = ImzmlTag(name_);
  } else if (spareTags_.empty()) {
    tag = &objectStack_.back()->addChild(ImzmlTag(name_));
  } else {
    tag = &objectStack_.back()->addChild(std::move(spareTags_.back()));
    spareTags_.pop_back();
    tag->reset(name_);
  }
  for (XMLSize_t index = 0; index < attributes.getLength(); ++index) {
    xercesToUtf8(attributes.getQName(index), key_);
    xercesToUtf8(attributes.getValue(index), value_);
    tag->setAttribute(key_, value_);
  }
  objectStack_.push_back(tag);
  if (objectStack_.size() == 3 && tag->name() == "spectrumList" && parsedSpectra_.empty()) {
    reserveSpectra(tag->attribute("count"));
  }
}

void ImzMlHandler::endElement(const XMLCh*, const XMLCh*, const XMLCh* qname) {
  xercesToUtf8(qname, name_);
  TAVRI_ASSERT(name_ == objectStack_.back()->name(), "ImzMlHandler: Invalid xml, closing invalid element");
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
    objectStack_.back()->releaseLastChild(spareTags_);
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
