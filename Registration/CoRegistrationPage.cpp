/*
 * Lets the user lay a new image over a stored optical image and takes the resulting pixel-to-world
 * transform. initializePage loads the new image and selects the first stored one, whose slot shows
 * it as the reference. Moving a pin or a rotation handle on either side calls alignment_, which
 * works on the registration image and its overlay in the comparison view. The scenes share world
 * coordinates, so a position means the same in each of them. validatePage reads the result from
 * the overlay, emits it and, if asked to, stores the image with the inverse mapping.
 */
#include "Registration/CoRegistrationPage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QWizard>

#include <cmath>
#include <exception>
#include <utility>

#include "Common/ImageLoader.h"
#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Registration/OverlayImageItem.h"
#include "Registration/PositionHandle.h"
#include "Registration/RegistrationWidgets.h"
#include "Registration/RotationHandle.h"
#include "Registration/TeachPointAlignment.h"
#include "Storage/StorageObjectListModel.h"
#include "tavri/ms/FileBytes.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/TransformMatrix.h"
#include "ui_CoRegistrationPage.h"

namespace {

// A grey copy with the weights 11, 16 and 5 of 32 for red, green and blue.
QPixmap coRegistrationPageGrey(const QPixmap& pixmap) {
  // This format makes each pixel one 32-bit QRgb, which the cast of the scan line below relies on.
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The weights add up to 32, so the shift by 5 divides by their sum: white stays 255, pure
      // green becomes 16 * 255 / 32 = 127. Alpha is set to 255, so transparent pixels come out
      // opaque.
      const int v = (11 * qRed(line[x]) + 16 * qGreen(line[x]) + 5 * qBlue(line[x])) >> 5;
      line[x] = qRgba(v, v, v, 255);
    }
  }
  return QPixmap::fromImage(image);
}

// The offset goes into the fourth column: the matrices act on column vectors, and in a product the
// right-hand factor applies first.
tavri::ms::TransformMatrix coRegistrationPageTranslation(const QPointF& offset) {
  tavri::ms::TransformMatrix translation;
  translation(0, 3) = offset.x();
  translation(1, 3) = offset.y();
  return translation;
}

// A scene with an image, then a pin and its rotation handle above it, named after the view.
QGraphicsScene* coRegistrationPageScene(CoRegistrationPage* page, const QString& name, QGraphicsPixmapItem*& image,
                                        PositionHandle*& pin, RotationHandle*& handle) {
  // The page owns the scene and the scene owns the items added to it; the references only hand the
  // pointers back. The pin has to exist before the handle, which is built on it.
  auto* scene = new QGraphicsScene(page);
  image = new QGraphicsPixmapItem();
  scene->addItem(image);
  pin = new PositionHandle(page);
  pin->setObjectName(name + "Pin");
  scene->addItem(pin);
  handle = new RotationHandle(pin);
  handle->setObjectName(name + "RotationHandle");
  scene->addItem(handle);
  return scene;
}

}  // namespace

CoRegistrationPage::CoRegistrationPage(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::CoRegistrationPage>()), storage_(std::move(storage)) {
  // The model gets a pointer to the page's own list, so initializePage has to call update after
  // refilling that list.
  opticalImageModel_ = new StorageObjectListModel(&opticalImages_, false, this);

  QGraphicsScene* referenceScene =
      coRegistrationPageScene(this, "reference", referenceImageItem_, referencePin_, referenceRotationHandle_);
  QGraphicsScene* registrationScene = coRegistrationPageScene(this, "registration", registrationImageItem_,
                                                              registrationPin_, registrationRotationHandle_);
  // Image rows count downwards while world y points up, so row 10 lies at y = -10. The views flip
  // y once more, which shows the picture upright.
  registrationImageItem_->setTransform(QTransform::fromScale(1, -1));

  // A graphics item belongs to one scene at a time, so the comparison has its own items for both
  // images and changes to either image must reach both of its items.
  auto* diffScene = new QGraphicsScene(this);
  referenceCopyItem_ = new QGraphicsPixmapItem();
  diffScene->addItem(referenceCopyItem_);
  overlayItem_ = new OverlayImageItem();
  overlayItem_->setTransform(QTransform::fromScale(1, -1));
  diffScene->addItem(overlayItem_);

  referenceRotationHandle_->setLabelVisible(false);
  registrationRotationHandle_->setLabelVisible(false);
  // Built after both scenes, as it works directly on their items.
  alignment_ = std::make_unique<TeachPointAlignment>(registrationImageItem_, overlayItem_, registrationPin_,
                                                     registrationRotationHandle_, referencePin_, referenceRotationHandle_);

  // In the form the comparison is as tall as the views above: it is where the user judges the
  // alignment.
  ui_->setupUi(this);
  // The views show their scenes in world orientation, y up.
  for (QGraphicsView* view : {ui_->referenceImageView, ui_->registrationImageView, ui_->diffView}) {
    view->setTransform(QTransform::fromScale(1, -1));
  }
  ui_->referenceImageView->setScene(referenceScene);
  ui_->registrationImageView->setScene(registrationScene);
  ui_->diffView->setScene(diffScene);
  {
    // The form connects the slots by name: giving the boxes their entries must not run them.
    const QSignalBlocker imageBlocker(ui_->imageComboBox);
    const QSignalBlocker modeBlocker(ui_->compositionModeComboBox);
    ui_->imageComboBox->setModel(opticalImageModel_);
    for (const auto& mode : getCompositionModes()) ui_->compositionModeComboBox->addItem(mode.first, mode.second);
    ui_->compositionModeComboBox->setCurrentIndex(0);
  }
  // The box was filled with its signals blocked, so its slot has not given the overlay a mode yet.
  overlayItem_->setCompositionMode(QPainter::CompositionMode_Multiply);

  // Pins and handles of both sides share the same slots: a move on the reference side realigns the
  // registration image just as one on its own side does.
  for (PositionHandle* pin : {registrationPin_, referencePin_}) {
    connect(pin, &PositionableItem::positionChanged, this, &CoRegistrationPage::onTeachpointPositionChanged);
  }
  for (RotationHandle* handle : {registrationRotationHandle_, referenceRotationHandle_}) {
    connect(handle, &RotationHandle::angleChanged, this, &CoRegistrationPage::onRotationPointRotationChanged);
    connect(handle, &RotationHandle::distanceChanged, this, &CoRegistrationPage::onRotationPointDistanceChanged);
  }
}

CoRegistrationPage::~CoRegistrationPage() = default;

void CoRegistrationPage::setStoreOpticalImage(bool store) {
  storeOpticalImage_ = store;
}

// An image given here is used instead of the file named in the wizard's FileName field, until
// cleanupPage drops it.
void CoRegistrationPage::setImg(QPixmap img) {
  image_ = std::move(img);
}

void CoRegistrationPage::initializePage() {
  if (image_.isNull()) {
    ImageLoader loader(field("FileName").toString(), this);
    image_ = loader.readPixmap();
    // Maps the loaded pixels to those of the file, which differ when the loader scales the image.
    // validatePage needs it to store a transform for the file's own pixels.
    imageTransform_ = toQTransform(loader.getScaleTransform());
  }
  overlayItem_->setPixmap(image_);
  registrationImageItem_->setPixmap(image_);
  // Needs the new pixmap in place, as the positions come from its size.
  resetRegistrationHandles();
  opticalImages_.clear();
  for (const auto& image : storage_->getOpticalImages()) opticalImages_.push_back(image);
  if (opticalImages_.empty()) {
    prompts().critical(this, tr("Error"), tr("No image to co-register exists."));
    if (wizard() != nullptr) wizard()->reject();
    return;
  }
  {
    // Through no selection, so that the first image is shown once, also when it was selected before.
    const QSignalBlocker blocker(ui_->imageComboBox);
    opticalImageModel_->update("");
    ui_->imageComboBox->setCurrentIndex(-1);
  }
  // The blocker is gone, so this change runs on_imageComboBox_currentIndexChanged, which loads and
  // shows the reference.
  ui_->imageComboBox->setCurrentIndex(0);
  // After the views have their final size.
  QTimer::singleShot(0, this, &CoRegistrationPage::resetRegistrationViews);
}

void CoRegistrationPage::cleanupPage() {
  // With no image left, the next initializePage reads the file again, which may be another one by
  // then.
  image_ = QPixmap();
  QWizardPage::cleanupPage();
}

bool CoRegistrationPage::validatePage() {
  if (opticalImages_.empty()) return false;
  // Maps loaded pixels to world. The stored matrix runs the other way and in file pixels: with P
  // for this transform, L for imageTransform_ and C for the shift to pixel centres it is C * (P *
  // L^-1)^-1 = C * L * P^-1. If the file was loaded at half size (L scales by 2) and P scales by
  // 0.01, world 1 is loaded pixel 100 and file pixel 200, before C.
  const QTransform pixelToWorld = overlayItem_->sceneTransform();
  if (!storeOpticalImage_) {
    Q_EMIT registrationFinished(pixelToWorld);
    return true;
  }
  // Everything that can fail comes before the signal and the store: a failure keeps the page.
  try {
    // World to the file's pixels, counted by their centres as every stored image is.
    const tavri::ms::TransformMatrix worldToPixel = tavri::ms::multiplyTransforms(
        pictureToPixelCentres(),
        tavri::ms::invertTransform(tavri::ms::multiplyTransforms(
            toTransformMatrix(pixelToWorld), tavri::ms::invertTransform(toTransformMatrix(imageTransform_)))));
    const QString path = field("FileName").toString();
    const tavri::ms::ImageRecord data = tavri::ms::readFileBytes(QFile::encodeName(path).toStdString());
    // The selected reference supplies the spots that are stored with the new image; its position
    // in the box is its index in the list.
    const auto reference =
        std::dynamic_pointer_cast<tavri::ms::OpticalImage>(opticalImages_.at(ui_->imageComboBox->currentIndex()));
    const tavri::ms::ObjectName name(QFileInfo(path).fileName().toStdString());
    Q_EMIT registrationFinished(pixelToWorld);
    storage_->addOpticalImage(name, data, tavri::ms::TransformMatrix(), worldToPixel,
                              reference->getSpots().toVector());
    storage_->flush();
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

// The points in the signal are not needed, as alignment_ holds the pins and handles themselves.
void CoRegistrationPage::onTeachpointPositionChanged(QPointF, QPointF) {
  alignment_->alignPosition();
}

void CoRegistrationPage::onRotationPointRotationChanged(double) {
  alignment_->alignRotation();
}

void CoRegistrationPage::onRotationPointDistanceChanged(double) {
  alignment_->alignScale();
}

void CoRegistrationPage::on_compositionModeComboBox_currentIndexChanged(int) {
  overlayItem_->setCompositionMode(ui_->compositionModeComboBox->currentData().toInt());
}

void CoRegistrationPage::on_imageComboBox_currentIndexChanged(int index) {
  // Cleared first, so an index of -1, an entry that is no OpticalImage or a failed load leaves the
  // reference empty instead of showing the previous image.
  referenceImageItem_->setPixmap(QPixmap());
  referenceCopyItem_->setPixmap(QPixmap());
  if (index < 0 || index >= static_cast<int>(opticalImages_.size())) return;
  const auto image = std::dynamic_pointer_cast<tavri::ms::OpticalImage>(opticalImages_[index]);
  if (!image) return;
  try {
    // The product below reads from the right: loaded pixel to stored picture, to pixel centres, to
    // world. It is the inverse of what validatePage stores, so an image saved there reappears
    // where it was aligned.
    ImageLoader loader(image->getImageData(), nullptr);
    // The loader's transform maps loaded pixels to those of the stored picture, whose
    // world-to-pixel transform counts its pixels by their centres.
    const QTransform pixelToWorld = toQTransform(tavri::ms::multiplyTransforms(
        tavri::ms::invertTransform(image->getWorld2Px()),
        tavri::ms::multiplyTransforms(pictureToPixelCentres(), loader.getScaleTransform())));
    const QPixmap pixmap = loader.readPixmap();
    // Set only after the steps that can throw, so both items change together or stay empty.
    referenceImageItem_->setPixmap(pixmap);
    referenceCopyItem_->setPixmap(pixmap);
    referenceImageItem_->setTransform(pixelToWorld);
    referenceCopyItem_->setTransform(pixelToWorld);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  // A pin exactly at the origin counts as not placed yet. Once placed, the reference pin and
  // handle keep their world positions when another image is selected.
  if (referencePin_->pos() == QPointF(0, 0)) resetReferenceHandles();
  on_resetDiffZoomButton_clicked();
  on_resetReferenceZoomButton_clicked();
}

void CoRegistrationPage::on_resetReferenceZoomButton_clicked() {
  ui_->referenceImageView->fitInView(referenceImageItem_, Qt::KeepAspectRatio);
}

void CoRegistrationPage::on_resetRegistrationZoomButton_clicked() {
  ui_->registrationImageView->fitInView(registrationImageItem_, Qt::KeepAspectRatio);
}

void CoRegistrationPage::on_resetDiffZoomButton_clicked() {
  // The rectangle comes from an item of another scene; it fits here because both scenes use world
  // coordinates.
  ui_->diffView->fitInView(referenceImageItem_->sceneBoundingRect(), Qt::KeepAspectRatio);
}

void CoRegistrationPage::on_showReferenceButton_toggled(bool checked) {
  referenceCopyItem_->setVisible(checked);
}

void CoRegistrationPage::on_showRegistrationButton_toggled(bool checked) {
  overlayItem_->setVisible(checked);
}

void CoRegistrationPage::on_referenceGrayscaleButton_toggled(bool checked) {
  // Read from the item in the upper view, which keeps its colours, so switching grey off restores
  // the original.
  const QPixmap colour = referenceImageItem_->pixmap();
  referenceCopyItem_->setPixmap(checked ? coRegistrationPageGrey(colour) : colour);
}

void CoRegistrationPage::on_registrationGrayscaleButton_toggled(bool checked) {
  const QPixmap colour = registrationImageItem_->pixmap();
  overlayItem_->setPixmap(checked ? coRegistrationPageGrey(colour) : colour);
}

void CoRegistrationPage::on_resetReferenceButton_clicked() {
  resetReferenceHandles();
}

void CoRegistrationPage::on_resetRegistrationButton_clicked() {
  // The transform goes first, because the handles are placed through the transform the image has
  // at that moment.
  setRegistrationTransform(QTransform::fromScale(1, -1));
  resetRegistrationHandles();
}

void CoRegistrationPage::on_rotateLeft_clicked() {
  rotateRegistrationImage(-90);
}

void CoRegistrationPage::on_rotateRight_clicked() {
  rotateRegistrationImage(90);
}

void CoRegistrationPage::on_flipHorizontal_clicked() {
  flipRegistrationImage(90);
}

void CoRegistrationPage::on_flipVertical_clicked() {
  flipRegistrationImage(0);
}

void CoRegistrationPage::resetRegistrationViews() {
  QGraphicsScene* scene = ui_->registrationImageView->scene();
  // A scene rectangle set explicitly no longer follows the items, so the scroll range stays put
  // when the pin or the image is moved later.
  scene->setSceneRect(scene->itemsBoundingRect());
  on_resetRegistrationZoomButton_clicked();
  on_resetDiffZoomButton_clicked();
}

// Pin at a quarter, handle at three quarters of the image diagonal.
void CoRegistrationPage::resetReferenceHandles() {
  const QPixmap& pixmap = referenceImageItem_->pixmap();
  const QTransform& transform = referenceImageItem_->transform();
  // Integer pixel positions, mapped to world: an image of 1000 x 600 gets its pin at pixel (250,
  // 150) and its handle at (750, 450).
  referencePin_->setPos(transform.map(QPointF(pixmap.width() / 4, pixmap.height() / 4)));
  referenceRotationHandle_->setPos(transform.map(QPointF(3 * pixmap.width() / 4, 3 * pixmap.height() / 4)));
}

void CoRegistrationPage::resetRegistrationHandles() {
  const QPixmap& pixmap = registrationImageItem_->pixmap();
  const QTransform& transform = registrationImageItem_->transform();
  // With the initial flip, an image of 1000 x 600 has its pin at (250, -150) and its handle at
  // (750, -450) in the scene.
  registrationPin_->setPos(transform.map(QPointF(pixmap.width() / 4, pixmap.height() / 4)));
  registrationRotationHandle_->setPos(transform.map(QPointF(3 * pixmap.width() / 4, 3 * pixmap.height() / 4)));
}

void CoRegistrationPage::setRegistrationTransform(const QTransform& transform) {
  alignment_->setBaseTransform(transform);
}

void CoRegistrationPage::rotateRegistrationImage(double angle) {
  // Right turns the image clockwise on screen, left anticlockwise.
  const double a = angle * (-M_PI) / 180;
  // For 90 the matrix is (0, 1; -1, 0): with y up, a point above the centre at (0, 1) moves to (1,
  // 0), right of it.
  transformRegistrationImage(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
}

void CoRegistrationPage::flipRegistrationImage(double angle) {
  // The reflection across the line through the centre at this angle: 90 mirrors left-right.
  const double a2 = angle * M_PI / 180 * 2;
  // The angle is doubled, as a reflection matrix takes twice the angle of its axis: 90 gives (-1,
  // 0; 0, 1), which swaps left and right, and 0 gives (1, 0; 0, -1), which swaps top and bottom.
  transformRegistrationImage(std::cos(a2), std::sin(a2), std::sin(a2), -std::cos(a2));
}

// Applies the 2 x 2 matrix about the image centre on top of the present transform, so earlier
// alignment is kept and the centre stays where it is.
void CoRegistrationPage::transformRegistrationImage(double q11, double q12, double q21, double q22) {
  const QPixmap& pixmap = registrationImageItem_->pixmap();
  const QTransform base = registrationImageItem_->transform();
  const QPointF centre = base.map(QPointF(pixmap.width() / 2, pixmap.height() / 2));
  tavri::ms::TransformMatrix q;
  q(0, 0) = q11;
  q(0, 1) = q12;
  q(1, 0) = q21;
  q(1, 1) = q22;
  // From the right: pixel to world, centre to origin, turn or flip, and back. For 1000 x 600 with
  // the initial flip the centre is (500, -300); a right turn takes the top middle (500, 0) to (0,
  // 300), then (300, 0), then (800, -300), right of the centre.
  const auto turned = tavri::ms::multiplyTransforms(
      tavri::ms::multiplyTransforms(coRegistrationPageTranslation(centre), q),
      tavri::ms::multiplyTransforms(coRegistrationPageTranslation(-centre), toTransformMatrix(base)));
  setRegistrationTransform(toQTransform(turned));
}
