#include "Registration/CoRegistrationPage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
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

namespace {

// A grey copy with the weights 11, 16 and 5 of 32 for red, green and blue.
QPixmap coRegistrationPageGrey(const QPixmap& pixmap) {
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int v = (11 * qRed(line[x]) + 16 * qGreen(line[x]) + 5 * qBlue(line[x])) >> 5;
      line[x] = qRgba(v, v, v, 255);
    }
  }
  return QPixmap::fromImage(image);
}

tavri::ms::TransformMatrix coRegistrationPageTranslation(const QPointF& offset) {
  tavri::ms::TransformMatrix translation;
  translation(0, 3) = offset.x();
  translation(1, 3) = offset.y();
  return translation;
}

// The zoom reset and the checked visibility toggle that start the button row under a view.
void coRegistrationPageViewButtons(QWidget* parent, const char* zoomName, const char* showName, QToolButton*& zoom,
                                   QToolButton*& show) {
  zoom = createToolButton(parent, zoomName, ":/Toolbars/ZoomReset", CoRegistrationPage::tr("Reset zoom"), "...");
  show = createToolButton(parent, showName, ":/Toolbars/Visible", CoRegistrationPage::tr("Toggle image visibility"),
                          "...");
  show->setCheckable(true);
  show->setChecked(true);
}

// A scene with an image, then a pin and its rotation handle above it, named after the view.
QGraphicsScene* coRegistrationPageScene(CoRegistrationPage* page, const QString& name, QGraphicsPixmapItem*& image,
                                        PositionHandle*& pin, RotationHandle*& handle) {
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

struct CoRegistrationPage::Ui {
  QWidget* referenceWidget;
  QComboBox* imageComboBox;
  ZoomableGraphicsView* referenceImageView;
  QToolButton* resetReferenceZoomButton;
  QToolButton* showReferenceButton;
  QToolButton* referenceGrayscaleButton;
  QToolButton* resetReferenceButton;
  QWidget* registrationWidget;
  ZoomableGraphicsView* registrationImageView;
  QToolButton* resetRegistrationZoomButton;
  QToolButton* showRegistrationButton;
  QToolButton* rotateLeft;
  QToolButton* rotateRight;
  QToolButton* flipHorizontal;
  QToolButton* flipVertical;
  QToolButton* registrationGrayscaleButton;
  QToolButton* resetRegistrationButton;
  QWidget* diffWidget;
  ZoomableGraphicsView* diffView;
  QToolButton* resetDiffZoomButton;
  QComboBox* compositionModeComboBox;
};

CoRegistrationPage::CoRegistrationPage(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui>()), storage_(std::move(storage)) {
  opticalImageModel_ = new StorageObjectListModel(&opticalImages_, false, this);

  QGraphicsScene* referenceScene =
      coRegistrationPageScene(this, "reference", referenceImageItem_, referencePin_, referenceRotationHandle_);
  QGraphicsScene* registrationScene = coRegistrationPageScene(this, "registration", registrationImageItem_,
                                                              registrationPin_, registrationRotationHandle_);
  registrationImageItem_->setTransform(QTransform::fromScale(1, -1));

  auto* diffScene = new QGraphicsScene(this);
  referenceCopyItem_ = new QGraphicsPixmapItem();
  diffScene->addItem(referenceCopyItem_);
  overlayItem_ = new OverlayImageItem();
  overlayItem_->setTransform(QTransform::fromScale(1, -1));
  diffScene->addItem(overlayItem_);

  referenceRotationHandle_->setLabelVisible(false);
  registrationRotationHandle_->setLabelVisible(false);
  alignment_ = std::make_unique<TeachPointAlignment>(registrationImageItem_, overlayItem_, registrationPin_,
                                                     registrationRotationHandle_, referencePin_, referenceRotationHandle_);

  setupUi();
  ui_->referenceImageView->setScene(referenceScene);
  ui_->registrationImageView->setScene(registrationScene);
  ui_->diffView->setScene(diffScene);
  ui_->imageComboBox->setModel(opticalImageModel_);

  for (PositionHandle* pin : {registrationPin_, referencePin_}) {
    connect(pin, &PositionableItem::positionChanged, this, &CoRegistrationPage::onTeachpointPositionChanged);
  }
  for (RotationHandle* handle : {registrationRotationHandle_, referenceRotationHandle_}) {
    connect(handle, &RotationHandle::angleChanged, this, &CoRegistrationPage::onRotationPointRotationChanged);
    connect(handle, &RotationHandle::distanceChanged, this, &CoRegistrationPage::onRotationPointDistanceChanged);
  }
  QMetaObject::connectSlotsByName(this);
}

CoRegistrationPage::~CoRegistrationPage() = default;

void CoRegistrationPage::setupUi() {
  setObjectName("CoRegistrationPage");
  resize(1091, 641);
  setWindowTitle("WizardPage");
  setTitle(tr("Co-Registration"));
  setSubTitle(tr("Register image to existing image in file"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName("gridLayout");

  QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
  expanding.setHorizontalStretch(50);
  expanding.setVerticalStretch(50);
  ui_->referenceWidget = new QWidget(this);
  ui_->referenceWidget->setObjectName("referenceWidget");
  ui_->referenceWidget->setSizePolicy(expanding);
  auto* referenceColumn = new QVBoxLayout(ui_->referenceWidget);
  ui_->imageComboBox = new QComboBox(ui_->referenceWidget);
  ui_->imageComboBox->setObjectName("imageComboBox");
  ui_->imageComboBox->setToolTip(tr("Select image to co-register on"));
  referenceColumn->addWidget(ui_->imageComboBox);
  ui_->referenceImageView = createWorldView(ui_->referenceWidget, "referenceImageView", nullptr);
  referenceColumn->addWidget(ui_->referenceImageView);
  auto* referenceButtons = new QHBoxLayout();
  QWidget* r = ui_->referenceWidget;
  coRegistrationPageViewButtons(r, "resetReferenceZoomButton", "showReferenceButton", ui_->resetReferenceZoomButton,
                                ui_->showReferenceButton);
  ui_->referenceGrayscaleButton = createToolButton(r, "referenceGrayscaleButton", ":/Registration/Grayscale",
                                                   tr("Display as grayscale"), QString());
  ui_->referenceGrayscaleButton->setCheckable(true);
  ui_->resetReferenceButton = createToolButton(r, "resetReferenceButton", ":/Toolbars/ResetRotation",
                                               tr("Reinitialize pin and rotation handle"), tr("Reset"));
  for (QToolButton* button : {ui_->resetReferenceZoomButton, ui_->showReferenceButton, ui_->referenceGrayscaleButton,
                              ui_->resetReferenceButton}) {
    referenceButtons->addWidget(button);
  }
  referenceButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  referenceColumn->addLayout(referenceButtons);
  grid->addWidget(ui_->referenceWidget, 0, 0);

  ui_->registrationWidget = new QWidget(this);
  ui_->registrationWidget->setObjectName("registrationWidget");
  ui_->registrationWidget->setSizePolicy(expanding);
  auto* registrationColumn = new QVBoxLayout(ui_->registrationWidget);
  ui_->registrationImageView = createWorldView(ui_->registrationWidget, "registrationImageView", nullptr);
  registrationColumn->addWidget(ui_->registrationImageView);
  auto* registrationButtons = new QHBoxLayout();
  QWidget* g = ui_->registrationWidget;
  coRegistrationPageViewButtons(g, "resetRegistrationZoomButton", "showRegistrationButton",
                                ui_->resetRegistrationZoomButton, ui_->showRegistrationButton);
  ui_->rotateLeft =
      createToolButton(g, "rotateLeft", ":/Registration/RotateLeft", tr("Anticlockwise image rotation"), QString());
  ui_->rotateRight =
      createToolButton(g, "rotateRight", ":/Registration/RotateRight", tr("Clockwise image rotation"), QString());
  ui_->flipHorizontal =
      createToolButton(g, "flipHorizontal", ":/Registration/FlipHorizontal", tr("Flip image horizontally"), QString());
  ui_->flipVertical =
      createToolButton(g, "flipVertical", ":/Registration/FlipVertical", tr("Flip image vertically "), QString());
  ui_->registrationGrayscaleButton = createToolButton(g, "registrationGrayscaleButton", ":/Registration/Grayscale",
                                                      tr("Display as grayscale"), QString());
  ui_->registrationGrayscaleButton->setCheckable(true);
  ui_->resetRegistrationButton = createToolButton(g, "resetRegistrationButton", ":/Toolbars/ResetRotation",
                                                  tr("Reinitialize pin and rotation handle"), tr("Reset"));
  for (QToolButton* button : {ui_->resetRegistrationZoomButton, ui_->showRegistrationButton, ui_->rotateLeft,
                              ui_->rotateRight, ui_->flipHorizontal, ui_->flipVertical,
                              ui_->registrationGrayscaleButton, ui_->resetRegistrationButton}) {
    registrationButtons->addWidget(button);
  }
  registrationButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  registrationColumn->addLayout(registrationButtons);
  grid->addWidget(ui_->registrationWidget, 0, 1);

  ui_->diffWidget = new QWidget(this);
  ui_->diffWidget->setObjectName("diffWidget");
  ui_->diffWidget->setMinimumSize(50, 50);
  // As tall as the views above: the comparison is where the user judges the alignment.
  ui_->diffWidget->setSizePolicy(expanding);
  auto* diffColumn = new QVBoxLayout(ui_->diffWidget);
  ui_->diffView = createWorldView(ui_->diffWidget, "diffView", nullptr);
  diffColumn->addWidget(ui_->diffView);
  auto* diffButtons = new QHBoxLayout();
  ui_->resetDiffZoomButton =
      createToolButton(ui_->diffWidget, "resetDiffZoomButton", ":/Toolbars/ZoomReset", tr("Reset zoom"), "...");
  diffButtons->addWidget(ui_->resetDiffZoomButton);
  ui_->compositionModeComboBox = new QComboBox(ui_->diffWidget);
  ui_->compositionModeComboBox->setObjectName("compositionModeComboBox");
  ui_->compositionModeComboBox->setToolTip(tr("Select blend mode"));
  diffButtons->addWidget(ui_->compositionModeComboBox);
  diffColumn->addLayout(diffButtons);
  grid->addWidget(ui_->diffWidget, 1, 0);

  for (const auto& mode : getCompositionModes()) ui_->compositionModeComboBox->addItem(mode.first, mode.second);
  ui_->compositionModeComboBox->setCurrentIndex(0);
  overlayItem_->setCompositionMode(QPainter::CompositionMode_Multiply);
}

void CoRegistrationPage::setStoreOpticalImage(bool store) {
  storeOpticalImage_ = store;
}

void CoRegistrationPage::setImg(QPixmap img) {
  image_ = std::move(img);
}

void CoRegistrationPage::initializePage() {
  if (image_.isNull()) {
    ImageLoader loader(field("FileName").toString(), this);
    image_ = loader.readPixmap();
    imageTransform_ = toQTransform(loader.getScaleTransform());
  }
  overlayItem_->setPixmap(image_);
  registrationImageItem_->setPixmap(image_);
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
  ui_->imageComboBox->setCurrentIndex(0);
  // After the views have their final size.
  QTimer::singleShot(0, this, &CoRegistrationPage::resetRegistrationViews);
}

void CoRegistrationPage::cleanupPage() {
  image_ = QPixmap();
  QWizardPage::cleanupPage();
}

bool CoRegistrationPage::validatePage() {
  if (opticalImages_.empty()) return false;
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
  referenceImageItem_->setPixmap(QPixmap());
  referenceCopyItem_->setPixmap(QPixmap());
  if (index < 0 || index >= static_cast<int>(opticalImages_.size())) return;
  const auto image = std::dynamic_pointer_cast<tavri::ms::OpticalImage>(opticalImages_[index]);
  if (!image) return;
  try {
    ImageLoader loader(image->getImageData(), nullptr);
    // The loader's transform maps loaded pixels to those of the stored picture, whose
    // world-to-pixel transform counts its pixels by their centres.
    const QTransform pixelToWorld = toQTransform(tavri::ms::multiplyTransforms(
        tavri::ms::invertTransform(image->getWorld2Px()),
        tavri::ms::multiplyTransforms(pictureToPixelCentres(), loader.getScaleTransform())));
    const QPixmap pixmap = loader.readPixmap();
    referenceImageItem_->setPixmap(pixmap);
    referenceCopyItem_->setPixmap(pixmap);
    referenceImageItem_->setTransform(pixelToWorld);
    referenceCopyItem_->setTransform(pixelToWorld);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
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
  ui_->diffView->fitInView(referenceImageItem_->sceneBoundingRect(), Qt::KeepAspectRatio);
}

void CoRegistrationPage::on_showReferenceButton_toggled(bool checked) {
  referenceCopyItem_->setVisible(checked);
}

void CoRegistrationPage::on_showRegistrationButton_toggled(bool checked) {
  overlayItem_->setVisible(checked);
}

void CoRegistrationPage::on_referenceGrayscaleButton_toggled(bool checked) {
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
  scene->setSceneRect(scene->itemsBoundingRect());
  on_resetRegistrationZoomButton_clicked();
  on_resetDiffZoomButton_clicked();
}

// Pin at a quarter, handle at three quarters of the image diagonal.
void CoRegistrationPage::resetReferenceHandles() {
  const QPixmap& pixmap = referenceImageItem_->pixmap();
  const QTransform& transform = referenceImageItem_->transform();
  referencePin_->setPos(transform.map(QPointF(pixmap.width() / 4, pixmap.height() / 4)));
  referenceRotationHandle_->setPos(transform.map(QPointF(3 * pixmap.width() / 4, 3 * pixmap.height() / 4)));
}

void CoRegistrationPage::resetRegistrationHandles() {
  const QPixmap& pixmap = registrationImageItem_->pixmap();
  const QTransform& transform = registrationImageItem_->transform();
  registrationPin_->setPos(transform.map(QPointF(pixmap.width() / 4, pixmap.height() / 4)));
  registrationRotationHandle_->setPos(transform.map(QPointF(3 * pixmap.width() / 4, 3 * pixmap.height() / 4)));
}

void CoRegistrationPage::setRegistrationTransform(const QTransform& transform) {
  alignment_->setBaseTransform(transform);
}

void CoRegistrationPage::rotateRegistrationImage(double angle) {
  // Right turns the image clockwise on screen, left anticlockwise.
  const double a = angle * (-M_PI) / 180;
  transformRegistrationImage(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
}

void CoRegistrationPage::flipRegistrationImage(double angle) {
  // The reflection across the line through the centre at this angle: 90 mirrors left-right.
  const double a2 = angle * M_PI / 180 * 2;
  transformRegistrationImage(std::cos(a2), std::sin(a2), std::sin(a2), -std::cos(a2));
}

void CoRegistrationPage::transformRegistrationImage(double q11, double q12, double q21, double q22) {
  const QPixmap& pixmap = registrationImageItem_->pixmap();
  const QTransform base = registrationImageItem_->transform();
  const QPointF centre = base.map(QPointF(pixmap.width() / 2, pixmap.height() / 2));
  tavri::ms::TransformMatrix q;
  q(0, 0) = q11;
  q(0, 1) = q12;
  q(1, 0) = q21;
  q(1, 1) = q22;
  const auto turned = tavri::ms::multiplyTransforms(
      tavri::ms::multiplyTransforms(coRegistrationPageTranslation(centre), q),
      tavri::ms::multiplyTransforms(coRegistrationPageTranslation(-centre), toTransformMatrix(base)));
  setRegistrationTransform(toQTransform(turned));
}
