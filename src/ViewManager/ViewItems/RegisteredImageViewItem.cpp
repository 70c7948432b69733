/*
 * Shows an optical image in the stack and tile views. The constructor does nearly all the work: it
 * decodes the image, flips its rows, and gives each view an actor on the same flipped data and the
 * same matrix. After that only position and visibility change. With a null image the groups stay
 * empty and setPosition does nothing.
 */
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"

#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageFlip.h>
#include <vtkImageSliceMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkQImageToImageSource.h>

#include "src/Model/OpticalImageModel.h"
#include "tavri/ms/TransformMatrix.h"

RegisteredImageViewItem::RegisteredImageViewItem(OpticalImageModel* image, TavriLabModel* model, QObject* parent)
    : AbstractViewItem(model, false, parent), image_(image) {
  TransparencyModel& transparency = image_->getTransparencyModel();
  connect(&transparency, &TransparencyModel::visibleChanged, this, &RegisteredImageViewItem::onVisibilityChanged);
  if (!image_->isNull()) {
    // The source keeps a pointer to this QImage and does not copy it, so it must be a member that
    // lives as long as source_.
    qimage_ = image_->getImage();
    source_ = vtkSmartPointer<vtkQImageToImageSource>::New();
    source_->SetQImage(&qimage_);
    source_->Update();

    // The source's rows run bottom to top; the pixel-to-world transform counts them from the top.
    // VTK 9.1's source announces an uninitialised spacing and origin downstream: the flip
    // reads the decoded data itself, which has them right.
    auto decoded = vtkSmartPointer<vtkImageData>::New();
    decoded->ShallowCopy(source_->GetOutput());
    flip_ = vtkSmartPointer<vtkImageFlip>::New();
    flip_->SetFilteredAxis(1);
    flip_->SetInputData(decoded);
    flip_->Update();
    const int* extent = flip_->GetOutput()->GetExtent();
    extent_ = {extent[0], extent[1], extent[2], extent[3]};

    matrix_ = vtkSmartPointer<vtkMatrix4x4>::New();
    const tavri::ms::TransformMatrix& pixelToWorld = image_->getPixelToWorld();
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) matrix_->SetElement(i, j, pixelToWorld(i, j));
    }

    // A transparency of 30 gives an opacity of 0.7.
    const double opacity = 1.0 - transparency.getTransparency() / 100.0;
    for (PropGroup* group : {&stackProps_, &tileProps_}) {
      auto actor = vtkSmartPointer<vtkImageActor>::New();
      actor->GetMapper()->SetInputConnection(flip_->GetOutputPort());
      // Both actors refer to this one matrix, so changing it would move the image in both views.
      // That is why setPosition moves the actors by their own position.
      actor->SetUserMatrix(matrix_);
      actor->SetOpacity(opacity);
      actor->SetInterpolate(false);
      group->props = {actor};
    }
    setVisible(transparency.isVisible());
  }
  Q_EMIT imageChanged();
}

RegisteredImageViewItem::~RegisteredImageViewItem() = default;

void RegisteredImageViewItem::setPosition(double x, double y, double z, int view) {
  PropGroup& group = getProps(view);
  if (group.props.empty()) return;
  tavri::math::HomogeneousPoint offset;
  offset[0] = x;
  offset[1] = y;
  offset[2] = z;
  // With a fourth component of 0 the offset is a direction, so the transform's translation drops
  // out. If world to pixel doubles and adds 10, an offset of 3 becomes 6 and not 16. The actor
  // applies its user matrix after its position, which turns the 6 pixels back into 3 world units.
  offset[3] = 0;
  const auto pixels = tavri::ms::multiplyTransform(image_->getWorldToPixel(), offset);
  group.setPosition(pixels[0], pixels[1], pixels[2], true);
}

vtkSmartPointer<vtkImageData> RegisteredImageViewItem::getImageData() const {
  if (!source_) return nullptr;
  return source_->GetOutput();
}

void RegisteredImageViewItem::onVisibilityChanged(bool visible) {
  setVisible(visible);
  Q_EMIT imageChanged();
}
