#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/SpatialStorageObject.h"

namespace tavri {
class Callback;
}

namespace tavri::ms {

class MeanSpectrum;
class Normalization;
class PolygonSet;
class Registration;

/// Base of regions, attribute regions and attribute value regions: what a region answers from
/// its spots and meta information.
class AbstractRegion : public SpatialStorageObject {
public:
  AbstractRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);

  virtual std::vector<std::shared_ptr<AbstractRegion>> getChildren() const = 0;

  std::uint64_t getSpotCount() const;
  /// Meta value "Color".
  std::string getColor() const;
  void setColor(const std::string& color);

  /// The area over the project's registration; see the other form.
  double getArea();
  /// The stored "Area" when present; otherwise the sum of x size × y size over the spots,
  /// which is then stored with six decimals.
  double getArea(const std::shared_ptr<Registration>& registration);
  /// The stored "Rasters"; otherwise the distinct spot sizes "50x50,20x20" in the order met,
  /// stored when not empty.
  std::string getRastersText();
  /// Names from the root region down, joined by "/".
  std::string getFullName() const;
  /// The region whose group holds this one; empty for the root region.
  std::shared_ptr<AbstractRegion> getParent() const;

  /// A short text naming the region's set of spots: the same for the same spots, never with "/".
  std::string getHash() const;

  PolygonSet getPolygons() const;
  void setPolygons(const PolygonSet& polygons);

  /// Receives each mean spectrum a calculation produces: (normalization, mean, variances,
  /// skyline, name, the spots it was computed from).
  using MeanSpectrumStore =
      std::function<void(const std::shared_ptr<Normalization>& normalization, const std::vector<double>& mean,
                         const std::vector<double>& variances, const std::vector<double>& skyline,
                         const std::string& name, const SpotList& spots)>;

  /// The stored mean spectrum for the normalisation (an empty one: without normalisation), or
  /// an empty pointer.
  std::shared_ptr<MeanSpectrum> getMeanSpectrum(const std::shared_ptr<Normalization>& normalization) const;
  bool hasMeanSpectrum(const std::shared_ptr<Normalization>& normalization) const;
  /// Stores a mean spectrum for the region; nothing (an empty pointer) when the spots it was
  /// computed from are no longer the region's.
  std::shared_ptr<MeanSpectrum> addMeanSpectrum(const std::shared_ptr<Normalization>& normalization,
                                                const std::vector<double>& mean, const std::vector<double>& variances,
                                                const std::vector<double>& skyline, const std::string& name,
                                                const SpotList& spots) const;
  /// Removes the stored mean spectrum of every normalisation and the one without; the
  /// spectra no longer fit once the region's spots change.
  void removeStoredMeanSpectra() const;
  /// The project's normalisations followed by an empty entry (no normalisation), less those the
  /// region has a mean spectrum for.
  std::vector<std::shared_ptr<Normalization>> getNormalizationsWithoutMeanSpectrum() const;
  /// Computes and stores every missing mean spectrum in one pass over the region's spectra,
  /// reusing the stored mean spectra of sub-regions that lie inside it. Reports progress and
  /// stops without storing when cancelled; warns and stores nothing more when the region's
  /// spots change meanwhile.
  void calculateMeanSpectrum(Callback& callback) const;
  /// The pass itself, for the normalisations given (an empty entry: none), handing each result
  /// to the store.
  void calculateMeanSpectra(const MeanSpectrumStore& store,
                            const std::vector<std::shared_ptr<Normalization>>& normalizations,
                            Callback& callback) const;
};

using AbstractRegionPtr = std::shared_ptr<AbstractRegion>;

}  // namespace tavri::ms
