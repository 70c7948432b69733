#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tavri/ms/importer/imzml/BinaryDataArray.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlList.h"
#include "tavri/ms/importer/imzml/Scan.h"

namespace tavri::ms::importer::imzml {

class ReferenceableParamGroupList;

/// One spectrum: its scan position, its m/z and intensity arrays and what the terms say about it.
class Spectrum : public ImzmlItem {
public:
  static constexpr const char* kElement = "spectrum";

  /// Requires exactly two arrays (an m/z and an intensity array) and exactly one scan.
  Spectrum(const ImzmlTag& tag, const ReferenceableParamGroupList& groups);

  const std::string& id() const { return id_; }
  const std::optional<ImzmlList<Scan>>& scanList() const { return scanList_; }
  /// The first scan of the list.
  const Scan& scan() const { return scanList_->items().front(); }
  const std::optional<BinaryDataArray>& mzArray() const { return mzArray_; }
  std::optional<BinaryDataArray>& mzArray() { return mzArray_; }
  const std::optional<BinaryDataArray>& intensityArray() const { return intensityArray_; }
  std::optional<BinaryDataArray>& intensityArray() { return intensityArray_; }
  const std::optional<RepresentationType>& representationType() const { return representationType_; }
  void setRepresentationType(RepresentationType type) { representationType_ = type; }
  const std::optional<ScanPolarity>& polarity() const { return polarity_; }
  const std::optional<double>& lowestObservedMz() const { return lowestObservedMz_; }
  const std::optional<double>& highestObservedMz() const { return highestObservedMz_; }
  const std::optional<double>& totalIonCurrent() const { return totalIonCurrent_; }
  /// True when the m/z array stands before the intensity array in the document; the offset
  /// repair follows the document order.
  bool isMzArrayFirst() const { return mzArrayFirst_; }

private:
  std::string id_;
  std::optional<ImzmlList<Scan>> scanList_;
  std::optional<BinaryDataArray> mzArray_;
  std::optional<BinaryDataArray> intensityArray_;
  std::optional<RepresentationType> representationType_;
  std::optional<ScanPolarity> polarity_;
  std::optional<double> lowestObservedMz_;
  std::optional<double> highestObservedMz_;
  std::optional<double> totalIonCurrent_;
  bool mzArrayFirst_ = true;
};

/// "Spectrum <index> (id "<id>")": how texts name a spectrum of the document.
std::string describeSpectrum(std::uint64_t index, const std::string& id);
/// A refusal inside the spectrum list names the spectrum.
std::string describeImzmlListItem(const Spectrum*, std::size_t index, const ImzmlTag& tag);

}  // namespace tavri::ms::importer::imzml
