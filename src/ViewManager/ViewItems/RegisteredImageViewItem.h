#pragma once

#include <QImage>
#include <QObject>

#include <array>

#include <vtkSmartPointer.h>

#include "src/ViewManager/ViewItems/AbstractViewItem.h"

class OpticalImageModel;
class vtkImageData;
class vtkImageFlip;
class vtkMatrix4x4;
class vtkQImageToImageSource;

/// The project's optical image under the ion images of the stack and tile views, placed in the
/// world by its pixel-to-world transform. Built once: a new optical image gets a new item, and
/// only visibility changes are followed (the opacity is the transparency at construction).
/// It has nothing to show in the 3-D view.
class RegisteredImageViewItem : public AbstractViewItem {
  Q_OBJECT

public:
  RegisteredImageViewItem(OpticalImageModel* image, TavriLabModel* model, QObject* parent = nullptr);
  ~RegisteredImageViewItem() override;

  int itemType() const override { return REGISTERED_IMAGE; }
  /// Moves the view's image actors by the world offset, expressed in the image's pixels; the
  /// user matrix carries it into the world. A view without props is left alone.
  void setPosition(double x, double y, double z, int view) override;
  void rebuild3D() override {}
  void update() override {}

  /// The image as decoded (not flipped); null when no image is shown.
  vtkSmartPointer<vtkImageData> getImageData() const;
  /// Pixels to world; null when no image is shown.
  vtkSmartPointer<vtkMatrix4x4> getMatrix() const { return matrix_; }
  /// x min, x max, y min, y max of the flipped image, in pixels.
  const std::array<int, 4>& getExtent() const { return extent_; }
  OpticalImageModel* getOpticalImageModel() const { return image_; }

public Q_SLOTS:
  void onVisibilityChanged(bool visible);

private:
  OpticalImageModel* image_;
  std::array<int, 4> extent_{};
  vtkSmartPointer<vtkMatrix4x4> matrix_;
  QImage qimage_;
  vtkSmartPointer<vtkQImageToImageSource> source_;
  // Kept with the source: the actors draw its output.
  vtkSmartPointer<vtkImageFlip> flip_;
};
