#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavri::test {

/// Writes a small project file in the layout of one schema version from 16 to 32, as the
/// program of that version left it. Each object is one call; where it lies and which datasets
/// and tags it has follow the version:
///   LegacyProject(file).version(19).normalization("tic", "Total Ion Count", {2, 2}).write();
/// Data: a raster of width x height spots (spot s at column s % width, row s / width), world
/// position = pixel x pixel size; spectrum of spot s = first spectrum + 10 s; mass axis given or
/// 100, 100.5, ... References between objects are paths up to version 29 and ids from 30 on.
/// Regions of versions 22 on carry an outline of one pixel square per spot.
class LegacyProject {
public:
  explicit LegacyProject(std::string fileName);

  LegacyProject& version(std::uint64_t version);
  LegacyProject& withoutVersion();
  LegacyProject& spots(std::uint64_t width, std::uint64_t height);
  LegacyProject& pixelSize(double size);
  /// The spectrum of spot 0; its length is the number of bins (4 unless set: 1, 2, 3, 4).
  LegacyProject& firstSpectrum(const std::vector<double>& intensities);
  LegacyProject& massAxis(const std::vector<double>& axis);
  /// The root attribute "AxisType" of versions 26 on; "Constant" unless set.
  LegacyProject& axisType(const std::string& type);

  /// A normalisation in the spectra group; "TargetValue" (from 21 on) is the given value.
  LegacyProject& normalization(const std::string& id, const std::string& name, const std::vector<double>& values,
                               double targetValue = 1.0);
  /// A region below the region at the parent path ("/Regions" for the root region). tags: the
  /// ids of dictionary tags, as the "Tags" attribute holds them ("1,2").
  LegacyProject& region(const std::string& parentPath, const std::string& id, const std::string& name,
                        const std::vector<std::uint64_t>& spots, const std::string& tags = "");
  /// The tag dictionary of the project; from 29 on each tag that a region carries is also a
  /// yes/no attribute with the ids "attr<tag id>" and "true<tag id>" (hand-made layout of
  /// those versions).
  LegacyProject& tag(std::int32_t id, const std::string& name);
  /// normalizationId: the group name of the normalisation, "" for none.
  LegacyProject& ldaModel(const std::string& id, const std::string& name, const std::string& normalizationId,
                          double targetNormValue = 1.0);
  /// A mean spectrum of the region at the path, computed with the normalisation ("" for none).
  LegacyProject& meanSpectrum(const std::string& regionPath, const std::string& id, const std::string& name,
                              const std::string& normalizationId);
  /// A snapshot with the view-state entry "View/Zoom" = "2", a reference "Region" to the region
  /// at the path and an image dataset "Image" (attribute "imageType" = "png").
  LegacyProject& snapshot(const std::string& id, const std::string& name, const std::string& regionPath);
  /// A component analysis with the meta information of the analysis tool; "" leaves a tag out.
  LegacyProject& componentAnalysis(const std::string& id, const std::string& algorithm,
                                   const std::string& normalizationId, const std::string& mode,
                                   const std::string& denoising);
  /// A threshold m/z range; intervals: the tag "Tool/Input Data/mz intervals" ("" leaves it out).
  LegacyProject& thresholdRange(const std::string& id, const std::string& intervals);
  /// A peak list with its own sample positions as a child group.
  LegacyProject& peakList(const std::string& id);

  /// Writes the file and returns its name.
  std::string write() const;

private:
  struct NormalizationEntry {
    std::string id;
    std::string name;
    std::vector<double> values;
    double targetValue;
  };
  struct RegionEntry {
    std::string parentPath;
    std::string id;
    std::string name;
    std::vector<std::uint64_t> spots;
    std::string tags;
  };
  struct ModelEntry {
    std::string id;
    std::string name;
    std::string normalizationId;
    double targetNormValue;
  };
  struct MeanSpectrumEntry {
    std::string regionPath;
    std::string id;
    std::string name;
    std::string normalizationId;
  };
  struct SnapshotEntry {
    std::string id;
    std::string name;
    std::string regionPath;
  };
  struct AnalysisEntry {
    std::string id;
    std::string algorithm;
    std::string normalizationId;
    std::string mode;
    std::string denoising;
  };
  struct RangeEntry {
    std::string id;
    std::string intervals;
  };

  std::string fileName_;
  std::uint64_t version_ = 32;
  bool withVersion_ = true;
  std::uint64_t width_ = 3;
  std::uint64_t height_ = 2;
  double pixelSize_ = 1.0;
  std::vector<double> firstSpectrum_ = {1, 2, 3, 4};
  std::vector<double> massAxis_;
  std::string axisType_ = "Constant";
  std::vector<NormalizationEntry> normalizations_;
  std::vector<RegionEntry> regions_;
  std::vector<std::pair<std::int32_t, std::string>> tags_;
  std::vector<ModelEntry> models_;
  std::vector<MeanSpectrumEntry> meanSpectra_;
  std::vector<SnapshotEntry> snapshots_;
  std::vector<AnalysisEntry> analyses_;
  std::vector<RangeEntry> ranges_;
  std::vector<std::string> peakLists_;
};

}  // namespace tavri::test
