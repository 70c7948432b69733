#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Attributes.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/SourceMassAxis.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tavri/ms/importer/SpotId.h"

namespace tavri {
class Callback;
}

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::importer {

class SourceVisitor;

/// One data set as the import engine sees it: regions with spot sets, spectra by spot, raster
/// geometry, optical images, mass axis and attributes. The import run only talks to this.
class Source {
public:
  explicit Source(std::string name);
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source();

  /// Both forms return the same list; callers rename regions and set ignore flags through it.
  virtual const std::vector<std::shared_ptr<Region>>& getRegions() const = 0;
  virtual std::vector<std::shared_ptr<Region>>& getRegions() = 0;
  virtual const std::vector<SourceOpticalImage>& getOpticalImages() const = 0;
  virtual std::vector<SourceOpticalImage>& getOpticalImages() = 0;
  virtual void addOpticalImage(const SourceOpticalImage& image) = 0;
  virtual std::uint64_t getNumberOfSpectra() const = 0;
  /// Called only with spot ids of the source's regions.
  virtual ImportedSpectrum getSpectrum(SpotId spot) const = 0;
  /// The spectrum of getSpectrum into spectrum, whose vectors' memory a source may reuse; the
  /// m/z values may be left out (empty) unless withMzValues. Here getSpectrum's result.
  virtual void readSpectrum(SpotId spot, ImportedSpectrum& spectrum, bool withMzValues) const;
  /// Lowest and highest m/z and number of values of the spectrum at 0-based position index;
  /// the type is not meaningful.
  virtual SourceMassAxis getSpectrumMassRange(std::uint64_t index) const = 0;
  /// True when every spectrum has the same m/z values.
  virtual bool hasCommonMassAxis() const;
  /// From the first non-empty spectrum: its bounds, size and detected type; the default axis
  /// when every spectrum is empty.
  virtual SourceMassAxis getMassAxisDefinition() const;
  /// 1 line spectra (profile), 0 peak lists (centroided).
  virtual int getSpectraType() const;
  /// Grid coordinates of the raster to the source's world frame (micrometres).
  virtual TransformMatrix getRasterTransform(RasterId raster) const = 0;
  /// Distance of neighbouring grid positions (x, y) in micrometres.
  virtual std::pair<std::uint64_t, std::uint64_t> getRasterStep(RasterId raster) const = 0;
  virtual std::string getFileName() const = 0;
  virtual void accept(SourceVisitor& visitor) const = 0;
  /// A new, empty set on every call unless a source knows attributes.
  virtual std::shared_ptr<Attributes> getAttributes() const;
  /// Called once before the spectra are counted; does nothing here.
  virtual void prepare();
  /// Called at the end of an import with the new storage and the stored spectrum index of
  /// every spot of this source; does nothing here.
  virtual void addCustomData(IStorage& storage, const std::map<SpotId, std::uint64_t>& spotToSpectrum);
  /// Called at the end of an import, before the project is marked finished: a source that
  /// checks the file it read while the import went on (a digest) finishes the check and throws
  /// when it fails; false when the callback cancelled before it was done. True here.
  virtual bool finishReading(Callback& callback);

  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  /// Written onto the source's region by the import run.
  const MetaInformation& getMetaInformation() const { return metaInformation_; }
  /// The import wizard stamps each data set's "Date" here before the run.
  MetaInformation& getMetaInformation() { return metaInformation_; }

protected:
  MetaInformation metaInformation_;

private:
  std::string name_;
};

/// Every spot of the source: the spot sets of the top-level regions, the children's in place
/// of an ignored region. A spot in several regions counts once.
std::set<SpotId> collectAllSpots(const Source& source);

/// The first spectrum with intensities in ascending spot order; the default spectrum when none.
ImportedSpectrum findFirstNonEmptySpectrum(const Source& source);

}  // namespace tavri::ms::importer
