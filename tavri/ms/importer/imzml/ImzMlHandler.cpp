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

ImzMlHandler::~ImzMlHandler() = default;

void ImzMlHandler::startDocument() {
  worker_.reset();
  objectStack_.clear();
  root_ = ImzmlTag();
  groups_.reset();
  parsedSpectra_.clear();
  handedSpectra_ = 0;
  spectrumDepth_ = 0;
}

void ImzMlHandler::finishSpectra() {
  if (worker_) worker_->finish();
}

void ImzMlHandler::endDocument() {
  finishSpectra();
  if (!objectStack_.empty()) {
    throw InvalidImzmlException("ImzMlHandler: invalid xml");
  }
}

void ImzMlHandler::startElement(const XMLCh*, const XMLCh*, const XMLCh* qname,
                                const xercesc::Attributes& attributes) {
  if (spectrumDepth_ == 0) {
    xercesToUtf8(qname, name_);
    if (!opensSpectrumOfRun(name_)) {
      auto& tag = newElement();
      for (XMLSize_t index = 0; index < attributes.getLength(); ++index) {
        xercesToUtf8(attributes.getQName(index), key_);
        xercesToUtf8(attributes.getValue(index), value_);
        tag.setAttribute(key_, value_);
      }
      enterElement(tag);
      return;
    }
    beginSpectrum();
  }
  // Spectra are not kept as elements: their text goes to the worker as it is read.
  ++spectrumDepth_;
  worker_->openElement(qname);
  for (XMLSize_t index = 0; index < attributes.getLength(); ++index) {
    worker_->attribute(attributes.getQName(index), attributes.getValue(index));
  }
}

void ImzMlHandler::openElement(std::string_view name, const PlainMarkupReader::Attributes& attributes) {
  if (spectrumDepth_ == 0) {
    if (!opensSpectrumOfRun(name)) {
      name_.assign(name);
      auto& tag = newElement();
      for (const auto& [key, value] : attributes) tag.setAttribute(key, value);
      enterElement(tag);
      return;
    }
    beginSpectrum();
  }
  ++spectrumDepth_;
  worker_->openElement(name);
  for (const auto& [key, value] : attributes) worker_->attribute(key, value);
}

void ImzMlHandler::beginSpectrum() {
  if (!worker_) worker_ = std::make_unique<SpectrumWorker>(parsedSpectra_);
  worker_->beginSpectrum(*groups_);
}

ImzmlTag& ImzMlHandler::newElement() {
  ImzmlTag* tag = &root_;
  if (!objectStack_.empty()) tag = &objectStack_.back()->addChild(ImzmlTag());
  tag->reset(name_);
  return *tag;
}

void ImzMlHandler::enterElement(ImzmlTag& tag) {
  objectStack_.push_back(&tag);
  if (objectStack_.size() == 3 && tag.name() == "spectrumList" && handedSpectra_ == 0) {
    reserveSpectra(tag.attribute("count"));
  }
}

void ImzMlHandler::closeSpectrumElement() {
  // The scanner refuses an end tag that does not match its start tag.
  if (--spectrumDepth_ == 0) ++handedSpectra_;
  worker_->closeElement();
}

void ImzMlHandler::endElement(const XMLCh*, const XMLCh*, const XMLCh* qname) {
  if (spectrumDepth_ > 0) {
    closeSpectrumElement();
    return;
  }
  xercesToUtf8(qname, name_);
  leaveElement();
}

void ImzMlHandler::closeElement(std::string_view name) {
  if (spectrumDepth_ > 0) {
    closeSpectrumElement();
    return;
  }
  name_.assign(name);
  leaveElement();
}

void ImzMlHandler::leaveElement() {
  TAVRI_ASSERT(name_ == objectStack_.back()->name(), "ImzMlHandler: Invalid xml, closing invalid element");
  const auto& tag = *objectStack_.back();
  if (objectStack_.size() == 2 && tag.name() == ReferenceableParamGroupList::kElement) {
    // The spectra before were read against the groups so far.
    finishSpectra();
    groups_.emplace(tag);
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

bool ImzMlHandler::opensSpectrumOfRun(std::string_view name) const {
  // Spectra read before the parameter groups stay elements until the document is read.
  return groups_ && objectStack_.size() == 3 && name == Spectrum::kElement &&
         objectStack_[2]->name() == "spectrumList" && objectStack_[1]->name() == "run";
}

}  // namespace tavri::ms::importer::imzml
