/*
 * Writes a small project file laid out as a chosen schema version stores it, as input for tests
 * that open or convert old projects. The chained setters only record what the project is to hold;
 * write() then creates the file in one pass, and the recorded version decides which groups, tags
 * and values go in, what they are called and whether objects refer to each other by path or by id.
 * Wrong input such as descending tag ids therefore shows up in write(), not in the setter that
 * took it. Within write() the order matters: regions come before the attributes and mean spectra
 * that add tags or groups to them.
 */
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Id.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"
#include "tavri/utils/Base64.h"
#include "tavri/utils/Md5.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/tagging/Dictionary.h"

namespace tavri::test {

namespace {

using ms::storage::hdf5::HDF5File;
using ms::storage::hdf5::Hdf5Id;
using ms::storage::hdf5::Hdf5Path;

// Has no trailing slash, so an id must be joined to it with "/".
constexpr char kLegacyProjectNormalizations[] = "/SpectraGroups/InitialMeasurement/Normalizations";
// The year has two digits here, while the chain test expects the converted date attribute to read
// "2012-05-16 09:30:00".
constexpr char kLegacyProjectDate[] = "12-05-16 09:30:00";

// Turns a path into the bare id: "/Regions/C/D" gives "D". Without a slash rfind yields npos, npos
// + 1 wraps to 0, and the text comes back whole.
std::string legacyProjectLastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Makes a key that can serve as one HDF5 link name: the MD5 digest of the path in base64. The
// base64 alphabet contains "/", which HDF5 would read as a path separator, so it is replaced by
// "_".
std::string legacyProjectHashedPath(const std::string& path) {
  utils::Md5 md5;
  md5.update(path);
  md5.finalize();
  return utils::replaceAll(utils::encodeBase64(md5.getBinaryDigest()), "/", "_");
}

// A group with its "type" and "name" tags ("" leaves a tag out).
Hdf5Path legacyProjectObject(HDF5File& file, const std::string& path, const std::string& type,
                             const std::string& name) {
  const Hdf5Path group(path);
  file.createGroup(group);
  file.setTag(group, "type", type);
  file.setTag(group, "name", name);
  return group;
}

// For groups that several entries share, or that the version's fixed collections may already have
// created, where a plain createGroup would meet an existing group.
void legacyProjectGroupIfMissing(HDF5File& file, const Hdf5Path& path) {
  if (!file.hasElement(path)) file.createGroup(path);
}

// Builds the text of the "TagDictionary" tag through the real Dictionary class, so its format
// follows that class. The caller cannot set an id directly; the counter has to be brought to it.
std::string legacyProjectDictionaryText(const std::vector<std::pair<std::int32_t, std::string>>& tags) {
  utils::tagging::Dictionary dictionary;
  for (const auto& [id, name] : tags) {
    // Ids come from the dictionary's counter: skipped ids are added and removed again.
    while (dictionary.getNextId() < id) dictionary.removeFilter(dictionary.addTag("gap"));
    // The loop above stops once the counter has reached the wanted id. If it is already past it,
    // the id was a duplicate or came after a larger one, and the tag would silently get another
    // number than the regions' tag lists use.
    if (dictionary.getNextId() != id) throw std::logic_error("LegacyProject: tag ids must ascend");
    dictionary.addTag(name);
  }
  return dictionary.toArchiveText();
}

}  // namespace

// Touches nothing on disk; the file is first removed and created in write().
LegacyProject::LegacyProject(std::string fileName) : fileName_(std::move(fileName)) {}

// Picks the layout, not just the number written. The value is not range-checked: below 17 the
// layout is that of 16, and above 32 that of 32, each with the given number stored as "Version".
LegacyProject& LegacyProject::version(std::uint64_t version) {
  version_ = version;
  return *this;
}

// Leaves out only the "Version" value; the rest of the layout still follows version_.
LegacyProject& LegacyProject::withoutVersion() {
  withVersion_ = false;
  return *this;
}

// Spots are numbered row by row, so spot = row * width + column. The lengths of normalisation
// vectors and the spot numbers of regions are not checked against this size.
LegacyProject& LegacyProject::spots(std::uint64_t width, std::uint64_t height) {
  width_ = width;
  height_ = height;
  return *this;
}

LegacyProject& LegacyProject::pixelSize(double size) {
  pixelSize_ = size;
  return *this;
}

// Its length sets the number of mass bins for the whole project. The same values also serve as the
// intensities of each mean spectrum and the "Values" of each threshold range.
LegacyProject& LegacyProject::firstSpectrum(const std::vector<double>& intensities) {
  firstSpectrum_ = intensities;
  return *this;
}

// An empty axis asks write() for a generated one. A given axis is written as it stands, without
// comparing its length to the number of bins.
LegacyProject& LegacyProject::massAxis(const std::vector<double>& axis) {
  massAxis_ = axis;
  return *this;
}

// Takes effect from version 26 on; older layouts have no "AxisType" tag.
LegacyProject& LegacyProject::axisType(const std::string& type) {
  axisType_ = type;
  return *this;
}

// The target value is stored from version 21 on and ignored before. Models look up a
// normalisation's name by the id given here.
LegacyProject& LegacyProject::normalization(const std::string& id, const std::string& name,
                                            const std::vector<double>& values, double targetValue) {
  normalizations_.push_back({id, name, values, targetValue});
  return *this;
}

// Regions are written in the order recorded. The spots are taken as given and not derived from
// parent or children; tags is a comma-separated list of tag ids, such as "1,2".
LegacyProject& LegacyProject::region(const std::string& parentPath, const std::string& id, const std::string& name,
                                     const std::vector<std::uint64_t>& spots, const std::string& tags) {
  regions_.push_back({parentPath, id, name, spots, tags});
  return *this;
}

// Ids must be recorded in ascending order; write() throws std::logic_error otherwise.
LegacyProject& LegacyProject::tag(std::int32_t id, const std::string& name) {
  tags_.emplace_back(id, name);
  return *this;
}

// An empty normalizationId means a model without normalisation. Any other id must have been
// recorded with normalization(), or write() throws when it looks up the name.
LegacyProject& LegacyProject::ldaModel(const std::string& id, const std::string& name,
                                       const std::string& normalizationId, double targetNormValue) {
  models_.push_back({id, name, normalizationId, targetNormValue});
  return *this;
}

// An empty normalizationId means no normalisation. Unlike for a model, the id is not looked up, so
// a misspelt one ends up in the file unnoticed.
LegacyProject& LegacyProject::meanSpectrum(const std::string& regionPath, const std::string& id,
                                           const std::string& name, const std::string& normalizationId) {
  meanSpectra_.push_back({regionPath, id, name, normalizationId});
  return *this;
}

LegacyProject& LegacyProject::snapshot(const std::string& id, const std::string& name, const std::string& regionPath) {
  snapshots_.push_back({id, name, regionPath});
  return *this;
}

LegacyProject& LegacyProject::componentAnalysis(const std::string& id, const std::string& algorithm,
                                                const std::string& normalizationId, const std::string& mode,
                                                const std::string& denoising) {
  analyses_.push_back({id, algorithm, normalizationId, mode, denoising});
  return *this;
}

LegacyProject& LegacyProject::thresholdRange(const std::string& id, const std::string& intervals) {
  ranges_.push_back({id, intervals});
  return *this;
}

LegacyProject& LegacyProject::peakList(const std::string& id) {
  peakLists_.push_back(id);
  return *this;
}

// Can be called again after further setters, since it changes no member and replaces the file each
// time.
std::string LegacyProject::write() const {
  const std::uint64_t v = version_;
  const std::uint64_t spotCount = width_ * height_;
  const std::uint64_t bins = firstSpectrum_.size();
  std::vector<double> axis = massAxis_;
  // The generated axis starts at 100.0 in steps of 0.5: four bins give 100.0, 100.5, 101.0, 101.5.
  if (axis.empty()) {
    for (std::uint64_t bin = 0; bin < bins; ++bin) axis.push_back(100.0 + 0.5 * static_cast<double>(bin));
  }
  const auto normalizationPath = [](const std::string& id) { return std::string(kLegacyProjectNormalizations) + "/" + id; };
  // References: paths up to version 29, ids from 30 on.
  const auto reference = [&](const std::string& path) { return v <= 29 ? path : legacyProjectLastComponent(path); };
  // Models store the normalisation's name beside or instead of its id. An unknown id throws, so
  // that a typing error in a test does not pass as a model with an empty name.
  const auto normalizationName = [&](const std::string& id) {
    for (const auto& entry : normalizations_) {
      if (entry.id == id) return entry.name;
    }
    throw std::logic_error("LegacyProject: no normalisation " + id);
  };

  // Starts from nothing, so that no group of an earlier run or version survives; a file that does
  // not exist is no error here.
  std::filesystem::remove(fileName_);
  HDF5File file(fileName_, true);
  const Hdf5Path root;
  if (withVersion_) file.writeValue(root.append("Version"), v);
  file.setTag(root, "nSpots", std::to_string(spotCount));
  file.setTag(root, "Compressed", "false");
  file.setTag(root, "IntervalWidth", "0.1");
  file.setTag(root, "IntervalWidthMode", "0");
  file.setTag(root, "IntervalProcessingMode", "0");
  if (v >= 26) file.setTag(root, "AxisType", axisType_);
  if (!tags_.empty()) file.setTag(root, "TagDictionary", legacyProjectDictionaryText(tags_));

  std::vector<std::string> collections = {"SpectraGroups", "SamplePositions", "Registrations", "OpticalImages",
                                          "MzRanges",      "Labels",          "ComponentAnalyses"};
  // The single "s" is the group's name in layouts 17 to 20, and the chain test checks that it is
  // gone after conversion. Correcting the spelling would leave that rename untested.
  if (v >= 17) collections.push_back(v <= 20 ? "ClasificationModels" : "ClassificationModels");
  collections.push_back(v <= 31 ? "Snapshots" : "Bookmarks");
  for (const auto& name : collections) {
    file.createGroup(root.append(name));
    file.setTag(root.append(name), "name", name);
  }
  // Up to version 16 the model folder exists only when there are models, unlike the collections
  // above, which are created even when empty.
  if (v <= 16 && !models_.empty()) file.createGroup(root.append("LDAModels"));
  if (v >= 32) {
    // These belong to layout 32 even when empty, so code below that fills them must not create
    // them a second time.
    for (const char* name : {"MeanSpectra", "AttributeRegions", "StorageSnapshots"}) file.createGroup(root.append(name));
  }

  // The global mass axis, shared by the spectra group up to version 29.
  const Hdf5Path massAxis = legacyProjectObject(file, "/SamplePositions/GlobalMassAxis", "SamplePositions",
                                                "SamplePositions");
  file.writeVector(massAxis.append("SamplePositions"), axis);

  const Hdf5Path spectraGroup =
      legacyProjectObject(file, "/SpectraGroups/InitialMeasurement", "SpectraGroup", "Measurement");
  file.setTag(spectraGroup, "Date", kLegacyProjectDate);
  // A link makes the one axis group reachable under a second path without copying it; from version
  // 30 on the spectra group has no axis entry of its own.
  if (v <= 29) file.link(massAxis, spectraGroup.append("SamplePositions"));
  // The same numbers are stored twice, once with a row per spot and once transposed with a row per
  // bin.
  HDF5File::DoubleMatrix spectra(spotCount, bins);
  HDF5File::DoubleMatrix images(bins, spotCount);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) {
    for (std::uint64_t bin = 0; bin < bins; ++bin) {
      // Each spot lies 10 above the one before it, so mixed-up rows show. Spot 0 keeps exactly the
      // first spectrum; with a first intensity of 1, spot 2 has 21 in bin 0.
      spectra(spot, bin) = firstSpectrum_[bin] + 10.0 * static_cast<double>(spot);
      images(bin, spot) = spectra(spot, bin);
    }
  }
  file.writeMatrix(spectraGroup.append("spectra"), spectra, HDF5File::FloatStorage::Float);
  file.writeMatrix(spectraGroup.append("images"), images, HDF5File::FloatStorage::Float);
  file.createGroup(spectraGroup.append("Normalizations"));
  for (const auto& entry : normalizations_) {
    const Hdf5Path group = legacyProjectObject(file, normalizationPath(entry.id), "Normalization", entry.name);
    file.writeVector(group.append("Values"), entry.values);
    if (v >= 21) file.writeValue(group.append("TargetValue"), entry.targetValue);
  }

  // The initial registration: one raster whose pixel (column, row) lies at (column, row) x pixel size.
  const Hdf5Path registration = legacyProjectObject(file, "/Registrations/0", "Registration", "Initial");
  file.setTag(registration, "Dimensions", "2");
  file.setTag(registration, "Initial", "true");
  file.writeValue(registration.append("Index"), std::uint64_t{0});
  file.createGroup(registration.append("Rasters"));
  file.createGroup(registration.append("Rasters").append("0"));
  // A homogeneous 4 x 4 transform that scales x and y by the pixel size and has no shift, so it
  // agrees with the coordinates computed below.
  HDF5File::DoubleMatrix pixelToWorld(4, 4, 0.0);
  pixelToWorld(0, 0) = pixelSize_;
  pixelToWorld(1, 1) = pixelSize_;
  pixelToWorld(2, 2) = 1.0;
  pixelToWorld(3, 3) = 1.0;
  file.writeMatrix(registration.append("Rasters").append("0").append("PixelToWorld"), pixelToWorld);
  HDF5File::DoubleMatrix coordinates(3, spotCount, 0.0);
  HDF5File::DoubleMatrix spotSizes(3, spotCount, 0.0);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) {
    // Inverts the row-by-row numbering: on a raster 3 wide, spot 4 lies in column 1, row 1. The
    // third row of both matrices stays 0.
    coordinates(0, spot) = static_cast<double>(spot % width_) * pixelSize_;
    coordinates(1, spot) = static_cast<double>(spot / width_) * pixelSize_;
    spotSizes(0, spot) = pixelSize_;
    spotSizes(1, spot) = pixelSize_;
  }
  file.writeMatrix(registration.append("Coordinates"), coordinates, HDF5File::FloatStorage::Float);
  file.writeMatrix(registration.append("SpotSizes"), spotSizes, HDF5File::FloatStorage::Float);
  // One entry per spot, each 0, which matches the only raster written above, "Rasters/0".
  file.writeMatrix(root.append("MeasurementRasterIndices"), HDF5File::IntMatrix(1, spotCount, 0));

  // Outlines from 22 on: one square of a pixel around each spot, as stored polygons.
  const auto writeOutline = [&](const Hdf5Path& region, const std::vector<std::uint64_t>& spots) {
    // Before 22 the conversion itself has to derive the outlines. A region without spots gets no
    // polygon datasets at all rather than empty ones.
    if (v < 22 || spots.empty()) return;
    std::vector<std::uint64_t> offsets;
    std::vector<double> points;
    for (const auto spot : spots) {
      // Offsets count single coordinates, not points: a square adds 4 x 2 = 8 numbers, so two
      // spots give offsets 0 and 8. Squares of neighbouring spots are not merged.
      offsets.push_back(points.size());
      // A spot's coordinate is the centre of its pixel, so the corner lies half a pixel before it:
      // spot 1 with unit pixels spans x 0.5 to 1.5 and y -0.5 to 0.5.
      const double x = static_cast<double>(spot % width_) * pixelSize_ - 0.5 * pixelSize_;
      const double y = static_cast<double>(spot / width_) * pixelSize_ - 0.5 * pixelSize_;
      // The corners go round the square, so consecutive points form its edges; the first point is
      // not repeated at the end.
      for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        points.push_back(x + dx * pixelSize_);
        points.push_back(y + dy * pixelSize_);
      }
    }
    file.writeVector(region.append("PolygonOffsets"), offsets);
    file.writeVector(region.append("PolygonPoints"), points);
  };
  // The root region covers the whole raster and must exist before the recorded regions, whose
  // paths lie below it.
  const Hdf5Path rootRegion = legacyProjectObject(file, "/Regions", "Region", "Regions");
  file.setTag(rootRegion, "Date", kLegacyProjectDate);
  std::vector<std::uint64_t> allSpots(spotCount);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) allSpots[spot] = spot;
  file.writeVector(rootRegion.append("SpotList"), allSpots);
  writeOutline(rootRegion, allSpots);
  for (const auto& entry : regions_) {
    const Hdf5Path group = legacyProjectObject(file, entry.parentPath + "/" + entry.id, "Region", entry.name);
    file.setTag(group, "Date", kLegacyProjectDate);
    file.writeVector(group.append("SpotList"), entry.spots);
    writeOutline(group, entry.spots);
    file.setTag(group, "Tags", entry.tags);
  }

  // Tags as attributes, from 29 on: one yes/no attribute per carried tag, members keyed by the
  // hashed region path (29) or the hashed region id (30 on).
  if (v >= 29 && !tags_.empty()) {
    const std::string collection = v <= 30 ? "PropertyRegions" : "AttributeRegions";
    // At version 32 the group is already there from the fixed collections; at 29 to 31 it is
    // created here.
    legacyProjectGroupIfMissing(file, root.append(collection));
    for (const auto& entry : regions_) {
      const std::string regionPath = entry.parentPath + "/" + entry.id;
      // Tags are taken from each region on its own, whatever its parent carries. That is why the
      // chain test gives B no tag from 29 on, where only A is to be a member.
      for (const auto& tagId : utils::splitString(entry.tags, ',')) {
        std::string tagName;
        for (const auto& known : tags_) {
          if (std::to_string(known.first) == tagId) tagName = known.second;
        }
        const Hdf5Path attribute = root.append(collection).append("attr" + tagId);
        const Hdf5Path value = attribute.append("true" + tagId);
        // The first region carrying a tag creates the attribute with its single value "true";
        // later ones are only added as members. A tag that no region carries gets no attribute.
        if (!file.hasElement(attribute)) {
          legacyProjectObject(file, attribute.toString(), v <= 30 ? "PropertyRegion" : "AttributeRegion", tagName);
          file.writeValue(attribute.append("ValueType"), std::int32_t{2});
          legacyProjectObject(file, value.toString(), v <= 30 ? "PropertyValueRegion" : "AttributeValueRegion", "true");
          file.createGroup(value.append("Regions"));
        }
        const Hdf5Path region(regionPath);
        // Membership is stored on both sides and the two must agree. At 29 region A with tag 1
        // holds the path "/PropertyRegions/attr1/true1" and is listed by its own path; from 30 on
        // it holds just "true1" and is listed as "A".
        if (v == 29) {
          file.setTag(region, "PropertyRegions/attr" + tagId, value.toString());
          file.setString(value.append("Regions").append(legacyProjectHashedPath(regionPath)), regionPath);
        } else {
          file.setTag(region, "Attributes/attr" + tagId, value.getLastId().toString());
          file.setString(value.append("Regions").append(Hdf5Id(entry.id).hashed()), entry.id);
        }
      }
    }
  }

  for (const auto& entry : meanSpectra_) {
    // Up to 31 a mean spectrum is a child group of its region, which therefore must have been
    // written already; at 32 it lies in its own collection.
    const std::string path = v <= 31 ? entry.regionPath + "/" + entry.id : "/MeanSpectra/" + entry.id;
    const Hdf5Path group = legacyProjectObject(file, path, "MeanSpectrum", entry.name);
    file.setTag(group, "Date", kLegacyProjectDate);
    file.writeVector(group.append("Intensities"), firstSpectrum_);
    if (!entry.normalizationId.empty()) {
      file.setString(group.append("NormalizationId"), reference(normalizationPath(entry.normalizationId)));
    }
    if (v <= 29) file.link(massAxis, group.append("SamplePositions"));
    // With the spectrum no longer below its region, the link is kept both ways: the spectrum names
    // the region, and the region's index maps a normalisation id, or "noNormalization", to the
    // spectrum's id. The index thus has one name per normalisation.
    if (v >= 32) {
      const Hdf5Path region(entry.regionPath);
      file.setString(group.append("RegionId"), region.getLastId().toString());
      legacyProjectGroupIfMissing(file, region.append("MeanSpectra"));
      file.setString(region.append("MeanSpectra").append(entry.normalizationId.empty() ? "noNormalization"
                                                                                        : entry.normalizationId),
                     entry.id);
    }
  }

  // Must choose the same folder names as the collections created above, including the spelling
  // used from 17 to 20.
  const std::string modelFolder = v <= 16 ? "/LDAModels" : v <= 20 ? "/ClasificationModels" : "/ClassificationModels";
  for (const auto& entry : models_) {
    const Hdf5Path group = legacyProjectObject(file, modelFolder + "/" + entry.id, "LdaModel", entry.name);
    file.setTag(group, "Tool/Parameters/Interval processing mode", "Maximum");
    file.writeVector(group.append("Coefficients"), std::vector<double>{1.0});
    const bool hasNormalization = !entry.normalizationId.empty();
    // Up to 18 a model knows its normalisation only by name, and an unnormalised one has no tag.
    // From 19 on it has a reference plus the name, and "none" stands for no normalisation.
    if (v <= 18) {
      if (hasNormalization) file.setTag(group, "Tool/Input Data/Normalization", normalizationName(entry.normalizationId));
    } else if (hasNormalization) {
      file.setTag(group, "Tool/Input Data/NormalizationID", reference(normalizationPath(entry.normalizationId)));
      file.setTag(group, "Tool/Parameters/Normalization", normalizationName(entry.normalizationId));
    } else {
      file.setTag(group, "Tool/Parameters/Normalization", "none");
    }
    if (v >= 21) file.writeValue(group.append("TargetNormValue"), entry.targetNormValue);
    if (v >= 24) {
      if (hasNormalization) {
        file.setString(group.append("NormalizationId"), reference(normalizationPath(entry.normalizationId)));
      }
      // Agrees with the "Maximum" tag above, the mode that component analyses also store as 0.
      file.writeValue(group.append("IntervalProcessingMode"), std::int32_t{0});
    }
  }

  const std::string snapshotFolder = v <= 31 ? "/Snapshots" : "/Bookmarks";
  const std::string snapshotType = v <= 31 ? "Snapshot" : "Bookmark";
  for (const auto& entry : snapshots_) {
    const Hdf5Path group = legacyProjectObject(file, snapshotFolder + "/" + entry.id, snapshotType, entry.name);
    // Up to 26 the view state sits on the snapshot itself, from 27 on in a child group "info" that
    // repeats its type and name.
    if (v <= 26) {
      file.setTag(group, "View/Zoom", "2");
    } else {
      legacyProjectObject(file, group.append("info").toString(), snapshotType, entry.name);
      file.setTag(group.append("info"), "View/Zoom", "2");
    }
    // "/Regions/C/D" is stored as such up to 29 and as "D" from 30 on.
    file.setString(group.append("Region"), reference(entry.regionPath));
    // Plain text, not a decodable image, although the tag below says png.
    file.setString(group.append("Image"), "png data");
    file.setTag(group.append("Image"), "imageType", "png");
  }

  for (const auto& entry : analyses_) {
    // From 24 on the type tells the algorithm; anything other than "PCA" becomes "PLSA".
    const std::string type = v <= 23 ? "ComponentAnalysis" : entry.algorithm == "PCA" ? "PCA" : "PLSA";
    const Hdf5Path group = legacyProjectObject(file, "/ComponentAnalyses/" + entry.id, type, entry.id);
    file.setTag(group, "Tool/Parameters/Algorithm", entry.algorithm);
    file.setTag(group, "Tool/Parameters/Interval processing mode", entry.mode);
    file.setTag(group, "Tool/Parameters/Denoising", entry.denoising);
    if (!entry.normalizationId.empty()) {
      file.setTag(group, "Tool/Input Data/NormalizationID", reference(normalizationPath(entry.normalizationId)));
    }
    if (v >= 24) {
      // Written from the path of those days; later steps leave analyses of these types alone.
      if (!entry.normalizationId.empty()) {
        file.setString(group.append("NormalizationId"), normalizationPath(entry.normalizationId));
      }
      // "Maximum" is stored as 0, any other mode, including an empty one, as 1.
      file.writeValue(group.append("IntervalProcessingMode"), std::int32_t{entry.mode == "Maximum" ? 0 : 1});
      // The position in this list is the stored strength, so the order must not change: "Weak"
      // gives 1. An unknown name gives 0 like "None", and an empty one writes no strength.
      const std::vector<std::string> levels = {"None", "Weak", "Medium", "Strong", "Very Strong"};
      std::int32_t strength = 0;
      for (std::size_t level = 0; level < levels.size(); ++level) {
        if (levels[level] == entry.denoising) strength = static_cast<std::int32_t>(level);
      }
      if (!entry.denoising.empty()) file.writeValue(group.append("SmoothingStrength"), strength);
    }
  }

  for (const auto& entry : ranges_) {
    const Hdf5Path group = legacyProjectObject(file, "/MzRanges/" + entry.id, "ThresholdMzRange", entry.id);
    file.setTag(group, "Tool/Input Data/mz intervals", entry.intervals);
    file.writeValue(group.append("threshold"), 0.5);
    file.writeVector(group.append("Values"), firstSpectrum_);
    // A range without intervals gets no such value at any version.
    if (v >= 25 && !entry.intervals.empty()) file.writeValue(group.append("joinConsecutiveBins"), std::int32_t{0});
  }

  for (const auto& id : peakLists_) {
    const Hdf5Path group = legacyProjectObject(file, "/MzRanges/" + id, "PeakList", id);
    file.writeVector(group.append("Indices"), std::vector<std::uint64_t>{0});
    // From 30 on the positions group is named by an id of its own, "positions-pl" for the list
    // "pl"; version 32 also records that name, so that the group can be found from the list.
    const std::string positionsName = v <= 29 ? "SamplePositions" : "positions-" + id;
    const Hdf5Path positions =
        legacyProjectObject(file, group.append(positionsName).toString(), "SamplePositions", "SamplePositions");
    // Each peak list holds its own copy of the axis, not a link to the global one.
    file.writeVector(positions.append("SamplePositions"), axis);
    if (v >= 32) file.setString(group.append("SamplePositionsId"), positionsName);
  }
  // Hands back the name so that a test can pass the result of the whole chain straight on to the
  // code that opens or converts the file.
  return fileName_;
}

}  // namespace tavri::test
