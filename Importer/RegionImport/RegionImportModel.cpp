/*
 * Holds the state that the region import steps pass to one another and derives the transform from
 * file coordinates to world. The setters store their value and emit no signal, so readers have to
 * fetch values after they were set. Only the alignment slot computes on storing;
 * getRegionTransform computes on each call and so follows the latest values.
 */
#include "Importer/RegionImport/RegionImportModel.h"

#include <utility>
#include <vector>

#include "Common/TransformConversions.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/PolygonSet.h"

RegionImportModel::RegionImportModel()
    : root_(tavri::ms::PolygonSet(), tavri::ms::MetaInformation(), {}, {}) {}

RegionImportModel::~RegionImportModel() = default;

void RegionImportModel::setImportData(tavri::ms::io::RegionImportDataPtr importData) {
  importData_ = std::move(importData);
}

void RegionImportModel::setRoot(tavri::ms::io::ImportedRegion root) {
  root_ = std::move(root);
}

// Takes a matrix that already refers to the file's own pixels and stores it unchanged, unlike the
// QTransform overload.
void RegionImportModel::setPixelToWorld(const tavri::ms::TransformMatrix& pixelToWorld) {
  pixelToWorld_ = pixelToWorld;
}

// Reads loadedImageTransform_ at the time of the call, so that must be set before; a later change
// does not recompute the result. Leaving the half pixel aside, with a loader scale of 2 file pixel
// 200 goes back to loaded pixel 100, which the alignment then places in the world.
void RegionImportModel::setPixelToWorld(QTransform pixelToWorld) {
  // The alignment places the loaded picture; the file's world-to-pixel transform counts the
  // file's pixels by their centres.
  pixelToWorld_ = tavri::ms::multiplyTransforms(
      toTransformMatrix(pixelToWorld),
      tavri::ms::invertTransform(tavri::ms::multiplyTransforms(pictureToPixelCentres(), loadedImageTransform_)));
}

void RegionImportModel::setStorage(std::shared_ptr<tavri::ms::IStorage> storage) {
  storage_ = std::move(storage);
}

void RegionImportModel::setTargetRegion(std::shared_ptr<tavri::ms::AbstractRegion> targetRegion) {
  targetRegion_ = std::move(targetRegion);
}

void RegionImportModel::setCreateNewRegion(bool createNewRegion) {
  createNewRegion_ = createNewRegion;
}

void RegionImportModel::setImageKnown(bool imageKnown) {
  imageKnown_ = imageKnown;
}

void RegionImportModel::setFileName(std::string fileName) {
  fileName_ = std::move(fileName);
}

void RegionImportModel::setSummaryHtml(QString summaryHtml) {
  summaryHtml_ = std::move(summaryHtml);
}

void RegionImportModel::setLoadedImageTransform(const tavri::ms::TransformMatrix& loadedToFile) {
  loadedImageTransform_ = loadedToFile;
}

tavri::ms::TransformMatrix RegionImportModel::getRegionTransform() const {
  const tavri::ms::TransformMatrix world2Px =
      importData_ ? importData_->getWorld2Px() : tavri::ms::TransformMatrix();
  // The right factor applies first: file coordinates to pixels, then pixels to world. Without
  // import data the first step is the identity.
  return tavri::ms::multiplyTransforms(pixelToWorld_, world2Px);
}
