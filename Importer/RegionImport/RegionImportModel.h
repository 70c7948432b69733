#pragma once

#include <QObject>
#include <QString>
#include <QTransform>

#include <memory>
#include <string>

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/io/ImportedRegion.h"
#include "tavri/ms/io/RegionImportData.h"

namespace tavri::ms {
class AbstractRegion;
class IStorage;
}  // namespace tavri::ms

/// What the pages of the region import wizard and the importer share: the loaded exchange file,
/// the regions chosen (below a synthetic root), the pixel-to-world transform of the file's image,
/// the target and the summary.
class RegionImportModel : public QObject {
  Q_OBJECT

public:
  RegionImportModel();
  ~RegionImportModel() override;

  const tavri::ms::io::RegionImportDataPtr& getImportData() const { return importData_; }
  void setImportData(tavri::ms::io::RegionImportDataPtr importData);
  const tavri::ms::io::ImportedRegion& getRoot() const { return root_; }
  void setRoot(tavri::ms::io::ImportedRegion root);
  /// Pixels of the file's image to project world.
  const tavri::ms::TransformMatrix& getPixelToWorld() const { return pixelToWorld_; }
  void setPixelToWorld(const tavri::ms::TransformMatrix& pixelToWorld);
  const std::shared_ptr<tavri::ms::IStorage>& getStorage() const { return storage_; }
  void setStorage(std::shared_ptr<tavri::ms::IStorage> storage);
  const std::shared_ptr<tavri::ms::AbstractRegion>& getTargetRegion() const { return targetRegion_; }
  void setTargetRegion(std::shared_ptr<tavri::ms::AbstractRegion> targetRegion);
  bool getCreateNewRegion() const { return createNewRegion_; }
  void setCreateNewRegion(bool createNewRegion);
  bool getImageKnown() const { return imageKnown_; }
  void setImageKnown(bool imageKnown);
  const std::string& getFileName() const { return fileName_; }
  void setFileName(std::string fileName);
  const QString& getSummaryHtml() const { return summaryHtml_; }
  void setSummaryHtml(QString summaryHtml);
  /// Pixels of the image as the image loader delivered it to pixels of the file's image (a
  /// scale for images the loader shrank); identity at first.
  const tavri::ms::TransformMatrix& getLoadedImageTransform() const { return loadedImageTransform_; }
  void setLoadedImageTransform(const tavri::ms::TransformMatrix& loadedToFile);

  /// File coordinates of the exchange file's regions to project world: pixelToWorld · world2Px.
  tavri::ms::TransformMatrix getRegionTransform() const;

public Q_SLOTS:
  /// The alignment of the loaded image (its pixels to world). Large images arrive scaled from
  /// the loader, while the file's world-to-pixel transform refers to the file's own pixels,
  /// counted by their centres, so the loader's scale and the half pixel are taken out:
  /// pixelToWorld = alignment · (centres · loaded)⁻¹.
  void setPixelToWorld(QTransform pixelToWorld);

private:
  tavri::ms::io::RegionImportDataPtr importData_;
  tavri::ms::io::ImportedRegion root_;
  tavri::ms::TransformMatrix pixelToWorld_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::AbstractRegion> targetRegion_;
  bool createNewRegion_ = false;
  bool imageKnown_ = false;
  std::string fileName_;
  QString summaryHtml_;
  tavri::ms::TransformMatrix loadedImageTransform_;
};
