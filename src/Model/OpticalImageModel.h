#pragma once

#include <QImage>

#include <memory>

#include "src/Model/ModelsBase.h"
#include "src/Model/StorageObjectBasicInformation.h"
#include "src/Model/TransparencyModel.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {
class OpticalImage;
}

/// The optical image shown under the ion images: the decoded raster (possibly scaled down on
/// loading), the transforms between world coordinates and its pixels, and its transparency.
class OpticalImageModel : public ModelsBase, public StorageObjectBasicInformation {
  Q_OBJECT

public:
  OpticalImageModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~OpticalImageModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Decodes the image and places it; the image already shown changes nothing. An image whose
  /// stored transform cannot be inverted is not shown (a warning says so).
  void setOpticalImage(const std::shared_ptr<tavri::ms::OpticalImage>& opticalImage);
  const std::shared_ptr<tavri::ms::OpticalImage>& getOpticalImage() const { return opticalImage_; }
  const QImage& getImage() const { return image_; }
  /// World coordinates onto pixels of the decoded image.
  const tavri::ms::TransformMatrix& getWorldToPixel() const { return worldToPixel_; }
  const tavri::ms::TransformMatrix& getPixelToWorld() const { return pixelToWorld_; }
  TransparencyModel& getTransparencyModel() { return transparency_; }

public Q_SLOTS:
  void clear() override;
  /// False when the shown image no longer exists (the model is then cleared).
  bool update() override;

Q_SIGNALS:
  void nameChanged();
  void opticalImageChanged();

private:
  bool placeImage();

  std::shared_ptr<tavri::ms::OpticalImage> opticalImage_;
  QImage image_;
  tavri::ms::TransformMatrix worldToPixel_;
  tavri::ms::TransformMatrix pixelToWorld_;
  TransparencyModel transparency_;
};
