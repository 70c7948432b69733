/*
 * Collects the description of a small project in setter calls and turns it into an HDF5 file in
 * one pass. The setters only store values and return the builder, so checks on them happen in
 * write(). That method creates the file, then the fixed groups, the spectra, the registration and
 * the root region, and after these the regions, attributes, values and typed groups, because later
 * groups are opened below earlier ones. The small helpers on top create one HDF5 object each and
 * turn failed calls into exceptions that name the object.
 */
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

#include <hdf5.h>

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tavri/ms/storage/hdf5/Hdf5Id.h"

namespace tavri::test {

namespace {

// HDF5 reports failure by a negative status. Throwing here stops a test at the broken fixture
// instead of at a confusing later read.
void testProjectCheck(herr_t result, const std::string& what) {
  if (result < 0) throw std::runtime_error("TestProject: " + what + " failed");
}

// Passes a valid id through, so a create or open call can be wrapped in place. The caller still
// has to close the id.
hid_t testProjectCheckId(hid_t id, const std::string& what) {
  if (id < 0) throw std::runtime_error("TestProject: " + what + " failed");
  return id;
}

// A fixed-length string type of exactly the text's length, null-terminated.
hid_t testProjectStringType(const std::string& text) {
  const hid_t type = testProjectCheckId(H5Tcopy(H5T_C_S1), "string type");
  // The size leaves out the terminating zero: "Region" is stored as 6 bytes. It must be above 0,
  // since HDF5 rejects a string type of size 0.
  testProjectCheck(H5Tset_size(type, text.size()), "string size");
  testProjectCheck(H5Tset_strpad(type, H5T_STR_NULLTERM), "string padding");
  return type;
}

// Writes a one-element string attribute. An empty value writes nothing, as there is no string type
// of size 0; readers then find the attribute missing, not empty.
void testProjectTag(hid_t object, const std::string& name, const std::string& value) {
  if (value.empty()) return;
  const hid_t type = testProjectStringType(value);
  const hsize_t one = 1;
  const hid_t space = H5Screate_simple(1, &one, nullptr);
  const hid_t attribute =
      testProjectCheckId(H5Acreate2(object, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT), "tag " + name);
  testProjectCheck(H5Awrite(attribute, type, value.data()), "writing tag " + name);
  H5Aclose(attribute);
  H5Sclose(space);
  H5Tclose(type);
}

// The caller owns the returned group id and must close it. The parent has to exist and the name
// must be new, otherwise creation fails and throws.
hid_t testProjectGroup(hid_t parent, const std::string& name) {
  return testProjectCheckId(H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), "group " + name);
}

// The type serves both as the stored type and as the type of the values in memory, so it must
// match Value: H5T_NATIVE_FLOAT goes with float. The shape's product must equal the number of
// values, because H5Dwrite reads that many from the vector.
template <typename Value>
void testProjectDataset(hid_t parent, const std::string& name, hid_t type, const std::vector<hsize_t>& shape,
                        const std::vector<Value>& values) {
  const hid_t space = H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr);
  const hid_t dataset = testProjectCheckId(
      H5Dcreate2(parent, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), "dataset " + name);
  // A region without spots gives a dataset of extent 0: it is created, but there is nothing to
  // write.
  if (!values.empty()) {
    testProjectCheck(H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), "writing " + name);
  }
  H5Dclose(dataset);
  H5Sclose(space);
}

// The dataset counterpart of the string attribute, also with one element. Unlike there, an empty
// text is not skipped but fails when the type is sized.
void testProjectString(hid_t parent, const std::string& name, const std::string& text) {
  const hid_t type = testProjectStringType(text);
  const hsize_t one = 1;
  const hid_t space = H5Screate_simple(1, &one, nullptr);
  const hid_t dataset =
      testProjectCheckId(H5Dcreate2(parent, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), name);
  testProjectCheck(H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.data()), "writing " + name);
  H5Dclose(dataset);
  H5Sclose(space);
  H5Tclose(type);
}

// The classic locale keeps the decimal point whatever the global locale is. Six spots of 50 x 50
// give "15000.000000".
std::string testProjectAreaText(double area) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << area;
  return text.str();
}

}  // namespace

TestProject::TestProject(std::string fileName) : fileName_(std::move(fileName)) {}

TestProject& TestProject::spots(std::uint64_t width, std::uint64_t height) {
  width_ = width;
  height_ = height;
  return *this;
}

TestProject& TestProject::bins(std::uint64_t count) {
  bins_ = count;
  return *this;
}

TestProject& TestProject::spotSize(double width, double height) {
  spotWidth_ = width;
  spotHeight_ = height;
  return *this;
}

// Overrides the common size for this spot, whichever of the two setters is called first. An entry
// beyond the raster is not looked up when writing.
TestProject& TestProject::spotSizeOf(std::uint64_t spot, double width, double height) {
  spotSizes_[spot] = {width, height};
  return *this;
}

TestProject& TestProject::withImagesOffsetBy(float offset) {
  imagesOffset_ = offset;
  return *this;
}

TestProject& TestProject::pixelGridOffsetBy(double x, double y) {
  gridOffsetX_ = x;
  gridOffsetY_ = y;
  return *this;
}

// The index is checked only in write(), where one outside the raster throws.
TestProject& TestProject::spotWithoutRaster(std::uint64_t spot) {
  spotsWithoutRaster_.push_back(spot);
  return *this;
}

// A later call for the same spot replaces the earlier one. The highest number given also decides
// how many raster groups are written.
TestProject& TestProject::rasterOf(std::uint64_t spot, std::int32_t raster) {
  rasters_[spot] = raster;
  return *this;
}

TestProject& TestProject::version(std::uint64_t version) {
  version_ = version;
  return *this;
}

TestProject& TestProject::withoutVersion() {
  withVersion_ = false;
  return *this;
}

// Regions are written in the order of these calls, so a parent must be added before its children.
TestProject& TestProject::region(const std::string& parentPath, const std::string& id, const std::string& name,
                                 const std::vector<std::uint64_t>& spots) {
  regions_.push_back({parentPath, id, name, spots});
  return *this;
}

TestProject& TestProject::attribute(const std::string& id, const std::string& name, std::int32_t valueType) {
  attributes_.push_back({id, name, valueType, ""});
  return *this;
}

// Takes effect only on attributes added so far; an unknown id changes nothing. The flags are kept
// as decimal text, and an attribute without this call gets no "Flags" tag.
TestProject& TestProject::attributeFlags(const std::string& id, std::int32_t flags) {
  for (auto& entry : attributes_) {
    if (entry.id == id) entry.flags = std::to_string(flags);
  }
  return *this;
}

// The attribute must have been added by the time write() runs, though not before this call. Ids
// that match no region of the builder still become members of the value.
TestProject& TestProject::attributeValue(const std::string& attributeId, const std::string& id,
                                         const std::string& name, const std::vector<std::string>& regionIds) {
  values_.push_back({attributeId, id, name, regionIds});
  return *this;
}

TestProject& TestProject::typedGroup(const std::string& parentPath, const std::string& id, const std::string& type,
                                     const std::string& name) {
  typedGroups_.push_back({parentPath, id, type, name});
  return *this;
}

// A repeated name replaces the earlier value. Names that write() sets itself, such as "nSpots",
// cannot be used, since creating the same attribute twice fails.
TestProject& TestProject::rootTag(const std::string& name, const std::string& value) {
  rootTags_[name] = value;
  return *this;
}

// Leaves the builder unchanged, so it can be called again; an existing file of that name is
// replaced.
std::string TestProject::write() const {
  const std::uint64_t spotCount = width_ * height_;
  // The newest file format, as the program writes its projects.
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  testProjectCheck(H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), "file format");
  const hid_t file = testProjectCheckId(H5Fcreate(fileName_.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access), fileName_);
  H5Pclose(access);
  const hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);

  if (withVersion_) testProjectDataset<std::uint64_t>(file, "Version", H5T_NATIVE_ULLONG, {1}, {version_});
  testProjectTag(root, "nSpots", std::to_string(spotCount));
  testProjectTag(root, "Compressed", "false");
  testProjectTag(root, "IntervalWidth", "0.1");
  testProjectTag(root, "IntervalWidthMode", "0");
  testProjectTag(root, "IntervalProcessingMode", "0");
  for (const auto& tag : rootTags_) testProjectTag(root, tag.first, tag.second);

  const hid_t samplePositions = testProjectGroup(file, "SamplePositions");
  const hid_t massAxis = testProjectGroup(samplePositions, "GlobalMassAxis");
  testProjectTag(massAxis, "type", "SamplePositions");
  testProjectTag(massAxis, "name", "SamplePositions");
  std::vector<float> axis(bins_);
  // The axis starts at 100 in steps of 0.5: five bins give 100, 100.5, 101, 101.5 and 102.
  for (std::uint64_t bin = 0; bin < bins_; ++bin) axis[bin] = 100.0f + 0.5f * static_cast<float>(bin);
  testProjectDataset(massAxis, "SamplePositions", H5T_NATIVE_FLOAT, {bins_}, axis);
  H5Gclose(massAxis);
  H5Gclose(samplePositions);

  for (const char* name : {"SpectraGroups", "OpticalImages", "MzRanges", "Labels", "ComponentAnalyses",
                           "ClassificationModels", "Bookmarks"}) {
    const hid_t group = testProjectGroup(file, name);
    testProjectTag(group, "name", name);
    H5Gclose(group);
  }
  // These groups get no "name" tag, unlike those above.
  for (const char* name : {"MeanSpectra", "AttributeRegions", "StorageSnapshots"}) H5Gclose(testProjectGroup(file, name));

  const hid_t spectraGroups = H5Gopen2(file, "SpectraGroups", H5P_DEFAULT);
  const hid_t spectraGroup = testProjectGroup(spectraGroups, "InitialMeasurement");
  testProjectTag(spectraGroup, "type", "SpectraGroup");
  testProjectTag(spectraGroup, "name", "Measurement");
  testProjectTag(spectraGroup, "Date", "17-03-15 10:22:33");
  H5Gclose(testProjectGroup(spectraGroup, "Normalizations"));
  std::vector<float> spectra(spotCount * bins_);
  std::vector<float> images(spotCount * bins_);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) {
    for (std::uint64_t bin = 0; bin < bins_; ++bin) {
      // Spot and bin can be read off the value as long as there are at most 1000 bins. Float holds
      // these whole numbers exactly up to 2^24.
      const float value = static_cast<float>(1000 * spot + bin);
      // The same values in two layouts: spectra run spot by spot, images bin by bin. With 6 spots
      // and 5 bins, spot 4 and bin 2 give 4002, at spectra[22] and images[16].
      spectra[spot * bins_ + bin] = value;
      images[bin * spotCount + spot] = value + imagesOffset_;
    }
  }
  testProjectDataset(spectraGroup, "spectra", H5T_NATIVE_FLOAT, {spotCount, bins_}, spectra);
  testProjectDataset(spectraGroup, "images", H5T_NATIVE_FLOAT, {bins_, spotCount}, images);
  H5Gclose(spectraGroup);
  H5Gclose(spectraGroups);

  // The initial registration: pixel (column, row) of the raster lies at (column · w, row · h).
  std::vector<float> coordinates(3 * spotCount, 0.0f);
  // Coordinates and sizes are stored as three rows of one value per spot. The third row is never
  // filled and stays 0.
  std::vector<float> sizes(3 * spotCount, 0.0f);
  double totalArea = 0.0;
  std::vector<std::string> rasterTexts;
  std::vector<std::pair<double, double>> distinctSizes;
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) {
    const auto special = spotSizes_.find(spot);
    const auto size = special == spotSizes_.end() ? std::make_pair(spotWidth_, spotHeight_) : special->second;
    // Positions use the common spot size, so a special size does not shift its neighbours. In a
    // raster 3 wide, spot 4 is column 1, row 1: x = 50 goes to index 4, y = 50 to index 6 + 4.
    coordinates[spot] = static_cast<float>((spot % width_) * spotWidth_);
    coordinates[spotCount + spot] = static_cast<float>((spot / width_) * spotHeight_);
    sizes[spot] = static_cast<float>(size.first);
    sizes[spotCount + spot] = static_cast<float>(size.second);
    // The area is summed from the sizes as rounded to float, so it agrees with the SpotSizes
    // dataset rather than with the doubles passed in.
    totalArea += static_cast<double>(static_cast<float>(size.first)) * static_cast<float>(size.second);
    bool known = false;
    // Keeps each distinct size once, in the order of first use. The text drops fractions, so 12.5
    // x 20 becomes "12x20".
    for (const auto& seen : distinctSizes) known = known || seen == size;
    if (!known) {
      distinctSizes.push_back(size);
      rasterTexts.push_back(std::to_string(static_cast<std::uint64_t>(size.first)) + "x" +
                            std::to_string(static_cast<std::uint64_t>(size.second)));
    }
  }
  const hid_t registrations = testProjectGroup(file, "Registrations");
  const hid_t registration = testProjectGroup(registrations, "0");
  testProjectTag(registration, "Dimensions", "2");
  testProjectTag(registration, "Initial", "true");
  testProjectTag(registration, "name", "Initial");
  testProjectTag(registration, "type", "Registration");
  testProjectDataset<std::uint64_t>(registration, "Index", H5T_NATIVE_ULLONG, {1}, {0});
  const hid_t rasters = testProjectGroup(registration, "Rasters");
  std::vector<std::int32_t> rasterIndices(spotCount, 0);
  std::int32_t lastRaster = 0;
  for (const auto& entry : rasters_) {
    // Entries for spots outside the raster set no index, but their number still counts for the
    // last raster.
    if (entry.first < spotCount) rasterIndices[entry.first] = entry.second;
    lastRaster = std::max(lastRaster, entry.second);
  }
  // Writes each number from 0 to the highest without gaps: a single spot in raster 2 also produces
  // groups 0 and 1.
  for (std::int32_t number = 0; number <= lastRaster; ++number) {
    const hid_t raster = testProjectGroup(rasters, std::to_string(number));
    // Row by row, with the translation in the last column. Raster 2 without an offset thus starts
    // at x = 2000, y = 0.
    std::vector<double> pixelToWorld = {
        spotWidth_, 0, 0, gridOffsetX_ + 1000.0 * number, 0, spotHeight_, 0, gridOffsetY_, 0, 0, 1, 0, 0, 0, 0, 1};
    testProjectDataset(raster, "PixelToWorld", H5T_NATIVE_DOUBLE, {4, 4}, pixelToWorld);
    H5Gclose(raster);
  }
  H5Gclose(rasters);
  testProjectDataset(registration, "Coordinates", H5T_NATIVE_FLOAT, {3, spotCount}, coordinates);
  testProjectDataset(registration, "SpotSizes", H5T_NATIVE_FLOAT, {3, spotCount}, sizes);
  H5Gclose(registration);
  H5Gclose(registrations);
  // Comes after the assigned rasters, so a spot named in both setters ends up with -1. at() throws
  // for a spot outside the raster.
  for (const auto spot : spotsWithoutRaster_) rasterIndices.at(spot) = -1;
  testProjectDataset(file, "MeasurementRasterIndices", H5T_NATIVE_INT32, {1, spotCount}, rasterIndices);

  const hid_t regions = testProjectGroup(file, "Regions");
  testProjectTag(regions, "type", "Region");
  testProjectTag(regions, "name", "Regions");
  testProjectTag(regions, "Date", "17-03-15 10:22:33");
  std::string rasterText;
  // Joins the sizes with commas, for example "50x50,25x25"; the first piece gets no comma.
  for (const auto& text : rasterTexts) rasterText += (rasterText.empty() ? "" : ",") + text;
  testProjectTag(regions, "Rasters", rasterText);
  testProjectTag(regions, "Area", testProjectAreaText(totalArea));
  std::vector<std::uint64_t> allSpots(spotCount);
  for (std::uint64_t spot = 0; spot < spotCount; ++spot) allSpots[spot] = spot;
  testProjectDataset(regions, "SpotList", H5T_NATIVE_ULLONG, {spotCount}, allSpots);
  H5Gclose(regions);

  for (const auto& entry : regions_) {
    const hid_t parent = testProjectCheckId(H5Gopen2(file, entry.parentPath.c_str(), H5P_DEFAULT), entry.parentPath);
    const hid_t group = testProjectGroup(parent, entry.id);
    testProjectTag(group, "type", "Region");
    testProjectTag(group, "name", entry.name);
    testProjectTag(group, "Date", "17-03-15 10:22:33");
    for (const auto& value : values_) {
      for (const auto& member : value.regionIds) {
        // A slash in an attribute name is plain text to HDF5, so no group "Attributes" is needed.
        // The name holds only the attribute's id, so a region can belong to just one value of each
        // attribute; a second would fail as a duplicate.
        if (member == entry.id) testProjectTag(group, "Attributes/" + value.attributeId, value.id);
      }
    }
    testProjectDataset(group, "SpotList", H5T_NATIVE_ULLONG, {entry.spots.size()}, entry.spots);
    H5Gclose(group);
    H5Gclose(parent);
  }
  const hid_t attributeRegions = H5Gopen2(file, "AttributeRegions", H5P_DEFAULT);
  for (const auto& entry : attributes_) {
    const hid_t group = testProjectGroup(attributeRegions, entry.id);
    testProjectTag(group, "type", "AttributeRegion");
    testProjectTag(group, "name", entry.name);
    testProjectTag(group, "Flags", entry.flags);
    testProjectDataset<std::int32_t>(group, "ValueType", H5T_NATIVE_INT32, {1}, {entry.valueType});
    H5Gclose(group);
  }
  for (const auto& entry : values_) {
    // All attribute groups exist by now, so values may refer to them in any order.
    const hid_t attribute = H5Gopen2(attributeRegions, entry.attributeId.c_str(), H5P_DEFAULT);
    const hid_t group = testProjectGroup(attribute, entry.id);
    testProjectTag(group, "type", "AttributeValueRegion");
    testProjectTag(group, "name", entry.name);
    const hid_t members = testProjectGroup(group, "Regions");
    for (const auto& regionId : entry.regionIds) {
      // The link name is the hash of the region id and the content is the id itself.
      testProjectString(members, ms::storage::hdf5::Hdf5Id(regionId).hashed().toString(), regionId);
    }
    H5Gclose(members);
    H5Gclose(group);
    H5Gclose(attribute);
  }
  H5Gclose(attributeRegions);
  // Written last, so a parent path may lead to anything created above, including an earlier typed
  // group. An empty path becomes "/", as HDF5 cannot open an empty name.
  for (const auto& entry : typedGroups_) {
    const std::string parentPath = entry.parentPath.empty() ? "/" : entry.parentPath;
    const hid_t parent = testProjectCheckId(H5Gopen2(file, parentPath.c_str(), H5P_DEFAULT), parentPath);
    const hid_t group = testProjectGroup(parent, entry.id);
    testProjectTag(group, "type", entry.type);
    testProjectTag(group, "name", entry.name);
    H5Gclose(group);
    H5Gclose(parent);
  }

  // By default HDF5 keeps a file open until its last object id is closed, even after H5Fclose.
  // Each id opened above therefore has to be released before the test opens the file.
  H5Gclose(root);
  testProjectCheck(H5Fclose(file), "closing " + fileName_);
  return fileName_;
}

}  // namespace tavri::test
