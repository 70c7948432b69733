/*
 * Registers one section onto an earlier one by teach points set on two images. initializePage
 * picks the current record, chooses a reference among the earlier ones, loads both images and
 * places the pins and handles. Their signals then drive the shared TeachPointAlignment, which
 * works on the registration pixmap and the overlay. applyRegistration reads the result back from
 * the overlay's scene transform, so the comparison view is also the source of the stored
 * alignment. Leaving the page applies it to this record and the later ones, and the last selected
 * section's page writes the 3-D object.
 */
#include "Registration/RegistrationPage.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRect>
#include <QSignalBlocker>
#include <QString>
#include <QToolButton>
#include <QTransform>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "Common/ImageLoader.h"
#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"
#include "Common/showErrorBox.h"
#include "Registration/OverlayImageItem.h"
#include "Registration/PositionHandle.h"
#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationWidgets.h"
#include "Registration/RotationHandle.h"
#include "Registration/TeachPointAlignment.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SpotList.h"
#include "ui_RegistrationPage.h"

namespace {

using tavri::ms::TransformMatrix;

// The meta group under a region that applyRegistration writes and placeTeachPoints reads back; the
// two must agree on it and on the keys inside.
const char registrationPageGroup[] = "Registration";

// Row 1, column 3 gives "Flip13". One digit for each index is unambiguous because both stay below
// 4.
std::string registrationPageFlipKey(std::size_t row, std::size_t column) {
  return "Flip" + std::to_string(row) + std::to_string(column);
}

// Relies on a default TransformMatrix being the identity, so that the fourth column alone has to
// be set.
TransformMatrix registrationPageTranslation(const QPointF& offset) {
  TransformMatrix translation;
  translation(0, 3) = offset.x();
  translation(1, 3) = offset.y();
  return translation;
}

// Goes through QTransform, so the point is moved by the 2-D part of the matrix.
QPointF registrationPageMap(const TransformMatrix& matrix, const QPointF& point) {
  return toQTransform(matrix).map(point);
}

// The flip stored with a section; identity where an entry is missing.
TransformMatrix registrationPageReadFlip(const tavri::ms::MetaInformation& group) {
  TransformMatrix flip;
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      // The value goes in holding the identity's entry, which is what stays when the key is
      // missing. Stored entries pass through float, so a flip read back has float precision.
      float value = static_cast<float>(flip(row, column));
      RegionRegistration::readMetaNumber(group, registrationPageFlipKey(row, column), value);
      flip(row, column) = static_cast<double>(value);
    }
  }
  return flip;
}

// A coordinate that is missing stays 0, so callers check registrationPageStoredGroup first.
QPointF registrationPageReadPoint(const tavri::ms::MetaInformation& group, const char* x, const char* y) {
  float px = 0;
  float py = 0;
  RegionRegistration::readMetaNumber(group, x, px);
  RegionRegistration::readMetaNumber(group, y, py);
  return QPointF(px, py);
}

// The teach points a page left with the section, when it has been left before.
bool registrationPageStoredGroup(const RegionRegistration& record, tavri::ms::MetaInformation& group) {
  // On success the group is left entered, so the caller can read its keys directly. PinPosX stands
  // for the whole set, because applyRegistration writes the keys together.
  group = record.getRegion()->getMetaInformation();
  if (!group.hasGroup(registrationPageGroup)) return false;
  group.enterGroup(registrationPageGroup);
  return group.hasValue("PinPosX");
}

// Z is shown with six significant digits and no trailing zeros: 12.5 appears as "(z=12.5)".
QString registrationPageRegionText(const RegionRegistration& record) {
  return QStringLiteral("%0 (z=%1)")
      .arg(QString::fromStdString(record.getRegion()->getName().toString()))
      .arg(record.getZ(), 0, 'g', 6);
}

QGraphicsPolygonItem* registrationPageOutline() {
  auto* outline = new QGraphicsPolygonItem();
  const QColor translucentRed(255, 0, 0, 64);
  outline->setPen(QPen(translucentRed));
  outline->setBrush(QBrush(translucentRed, Qt::SolidPattern));
  return outline;
}

// An image, the section's outline, then the pin and its handle on top, named after the scene.
void registrationPageFillScene(RegistrationPage* page, QGraphicsScene* scene, const QString& name,
                               QGraphicsPixmapItem*& pixmap, QGraphicsPolygonItem*& outline, PositionHandle*& pin,
                               RotationHandle*& handle) {
  pixmap = new QGraphicsPixmapItem();
  scene->addItem(pixmap);
  outline = registrationPageOutline();
  scene->addItem(outline);
  // The page is the pin's QObject parent while the scene owns it as an item, which is why the
  // order of destruction matters in the constructor and destructor.
  pin = new PositionHandle(page);
  pin->setObjectName(name + "Pin");
  handle = new RotationHandle(pin);
  handle->setObjectName(name + "Handle");
  scene->addItem(handle);
  scene->addItem(pin);
}

// The part of the pixmap under the outline (world coordinates mapped into pixmap pixels),
// limited to the pixmap, with its top-left corner as the item offset.
void registrationPageShowCrop(QGraphicsPixmapItem* item, const QPixmap& pixmap, const QPolygonF& outline,
                              const TransformMatrix& worldToPixmap) {
  // An outline box from (-10, 20), 100 wide and 50 high, on a pixmap of 80 by 60 is cut to (0,
  // 20), 80 by 40.
  const QRect crop =
      toQTransform(worldToPixmap).map(outline).boundingRect().toRect().intersected(QRect(QPoint(0, 0), pixmap.size()));
  // QPixmap::copy takes an empty rectangle to mean the whole pixmap, so an outline that lies
  // beside the image has to be handled here or the full image would appear.
  if (crop.isEmpty()) {
    item->setPixmap(QPixmap());
    item->setOffset(0, 0);
    return;
  }
  item->setPixmap(pixmap.copy(crop));
  // With the offset, the cut piece keeps the pixel coordinates it had in the full pixmap. The same
  // pixmap-to-world transform therefore places both.
  item->setOffset(crop.topLeft());
}

}  // namespace

// Shared by the pages of a wizard and set back to Multiply whenever a page is constructed, so a
// choice carries from page to page but not into newly built ones.
int RegistrationPage::sharedCompositionMode_ = QPainter::CompositionMode_Multiply;

// One image as loadImage delivers it. The two matrices are inverse to each other and refer to
// pixels of the pixmap, which may be scaled against the image's own pixels.
struct RegistrationPage::LoadedImage {
  std::shared_ptr<tavri::ms::OpticalImage> image;
  QPixmap pixmap;
  TransformMatrix pixmapToWorld;  // W⁻¹·L
  TransformMatrix worldToPixmap;  // L⁻¹·W
};

// Holds the record list by reference and later keeps pointers into it, so the list must outlive
// the page and must not be reallocated while the page is in use.
RegistrationPage::RegistrationPage(std::vector<RegionRegistration>& records, std::size_t index, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::RegistrationPage>()), records_(records), index_(index) {
  // The scenes come before the handles, whose QObject parent is the page too: the scenes
  // delete them first.
  referenceScene_ = new QGraphicsScene(this);
  registrationScene_ = new QGraphicsScene(this);
  diffScene_ = new QGraphicsScene(this);

  registrationPageFillScene(this, referenceScene_, "reference", referencePixmap_, referenceOutline_, referencePin_,
                            referenceHandle_);
  registrationPageFillScene(this, registrationScene_, "registration", registrationPixmap_, registrationOutline_,
                            registrationPin_, registrationHandle_);

  referenceCrop_ = new QGraphicsPixmapItem();
  diffScene_->addItem(referenceCrop_);
  overlay_ = new OverlayImageItem();
  diffScene_->addItem(overlay_);

  // The alignment gets plain pointers to items of both scenes and the overlay, so it can be made
  // only once these exist.
  alignment_ = std::make_unique<TeachPointAlignment>(registrationPixmap_, overlay_, registrationPin_,
                                                     registrationHandle_, referencePin_, referenceHandle_);
  sharedCompositionMode_ = QPainter::CompositionMode_Multiply;
  ui_->setupUi(this);
  // The views show their scenes in world orientation, y up.
  const std::pair<QGraphicsView*, QGraphicsScene*> views[] = {
      {ui_->fixedImageView, referenceScene_}, {ui_->movingImageView, registrationScene_}, {ui_->diffView, diffScene_}};
  for (const auto& [view, scene] : views) {
    view->setTransform(QTransform::fromScale(1, -1));
    view->setScene(scene);
  }
  {
    // The form connects the slots by name: giving the box its entries must not run them.
    const QSignalBlocker blocker(ui_->compositionModeBox);
    // Each entry carries its mode as item data; the slot and initializePage go by that value and
    // not by the position in the box.
    for (const auto& mode : getCompositionModes()) ui_->compositionModeBox->addItem(mode.first, mode.second);
    ui_->compositionModeBox->setCurrentIndex(0);
  }
  overlay_->setCompositionMode(sharedCompositionMode_);

  // Both pins and both handles lead to the same slots, since moving either side changes the one
  // alignment between them.
  for (PositionHandle* pin : {registrationPin_, referencePin_}) {
    connect(pin, &PositionableItem::positionChanged, this, &RegistrationPage::onTeachpointPositionChanged);
  }
  for (RotationHandle* handle : {registrationHandle_, referenceHandle_}) {
    connect(handle, &RotationHandle::angleChanged, this, &RegistrationPage::onRotationPointRotationChanged);
    connect(handle, &RotationHandle::distanceChanged, this, &RegistrationPage::onRotationPointDistanceChanged);
  }
}

// Disconnecting first keeps signals sent during deletion from reaching the slots. Deleting the
// scenes here deletes their items while ui_ and alignment_ still exist, and takes the pins and
// handles off the page's list of children, so they are not deleted a second time.
RegistrationPage::~RegistrationPage() {
  // The items go while the page can still take their signals.
  for (PositionableItem* item :
       {static_cast<PositionableItem*>(registrationPin_), static_cast<PositionableItem*>(registrationHandle_),
        static_cast<PositionableItem*>(referencePin_), static_cast<PositionableItem*>(referenceHandle_)}) {
    disconnect(item, nullptr, this, nullptr);
  }
  delete diffScene_;
  delete registrationScene_;
  delete referenceScene_;
}

// Counts on the selected records standing together at the front of the list. With five records,
// three of them selected, index 2 is last because record 3 is not selected. Adding to index_
// instead of subtracting from size() avoids wrapping below zero on an empty list.
bool RegistrationPage::isLastSection() const {
  return index_ + 1 >= records_.size() || !records_[index_ + 1].isSelected();
}

// Runs whenever the page is entered going forward. The order matters: the reference and the image
// come first, because placeTeachPoints uses the reference record and multiplies the stored flip
// onto the image's fresh transform.
void RegistrationPage::initializePage() {
  discard_ = false;
  if (index_ >= records_.size()) return;
  setFinalPage(isLastSection());
  currentRecord_ = &records_[index_];
  const auto selected = std::count_if(records_.begin(), records_.end(),
                                      [](const RegionRegistration& record) { return record.isSelected(); });
  // The first section is the fixed start and has no step, so four selected sections make steps 1
  // to 3.
  ui_->statusLabel->setText(tr("Step %0 / %1").arg(index_).arg(selected - 1));
  try {
    ui_->registrationImageLabel->setText(
        tr("Registration Region: %0 (z=%1)")
            .arg(QString::fromStdString(currentRecord_->getRegion()->getName().toString()))
            .arg(currentRecord_->getZ(), 0, 'g', 6));
    registrationOutline_->setPolygon(currentRecord_->getOutline());
    // Drops the flip of an earlier visit; placeTeachPoints puts the stored one back. Without this
    // the image slot below would include the old flip and it would be applied twice.
    registrationOutline_->setTransform(QTransform());

    {
      const QSignalBlocker blocker(ui_->referenceRegionBox);
      ui_->referenceRegionBox->clear();
      // Only sections before this one are offered, as they already have their place. The list
      // position travels as item data.
      for (std::size_t k = 0; k < index_; ++k) {
        ui_->referenceRegionBox->addItem(registrationPageRegionText(records_[k]), static_cast<int>(k));
      }
      ui_->referenceRegionBox->setCurrentIndex(static_cast<int>(index_) - 1);
    }
    // The blocker kept the box from running this slot, so it is called by hand. It also sets
    // referenceRecord_.
    on_referenceRegionBox_currentIndexChanged(ui_->referenceRegionBox->currentIndex());

    // A section without a chosen image shows none; the flip starts from the identity.
    registrationPixmap_->setPixmap(QPixmap());
    overlay_->setPixmap(QPixmap());
    // This matrix and the base transform are reset as a pair, so that applyRegistration still gets
    // a consistent result when no image is chosen.
    worldToPixmap_ = QTransform();
    alignment_->setBaseTransform(QTransform());
    fillImageBox(ui_->registrationImageBox, *currentRecord_);
    on_registrationImageBox_currentIndexChanged(ui_->registrationImageBox->currentIndex());

    const int mode = ui_->compositionModeBox->findData(sharedCompositionMode_);
    ui_->compositionModeBox->setCurrentIndex(mode);
    // Set directly as well, because the box sends no signal when its index stays the same.
    overlay_->setCompositionMode(sharedCompositionMode_);

    placeTeachPoints();
  } catch (const std::exception& e) {
    showError(e);
  }
}

// Signals are blocked while filling, so the caller has to run the box's slot afterwards. With
// neither a chosen nor an overview image the index is -1, on which those slots return at once.
void RegistrationPage::fillImageBox(QComboBox* box, const RegionRegistration& record) {
  const QSignalBlocker blocker(box);
  box->clear();
  int chosen = -1;
  int overview = -1;
  const auto& images = record.getOpticalImages();
  for (std::size_t k = 0; k < images.size(); ++k) {
    box->addItem(QString::fromStdString(images[k]->getName().toString()), QString::fromStdString(images[k]->getId()));
    // Compared by id, so the choice is found even if the record holds a different object for the
    // same image.
    if (record.getOpticalImage() && record.getOpticalImage()->getId() == images[k]->getId()) {
      chosen = static_cast<int>(k);
    }
    if (images[k]->getMetaValue("Overview Image") == "true") overview = static_cast<int>(k);
  }
  box->setCurrentIndex(chosen >= 0 ? chosen : overview);
}

// Restores the stored teach points or works out first ones. Needs currentRecord_, referenceRecord_
// and the transforms of the outlines and the registration pixmap to be up to date.
void RegistrationPage::placeTeachPoints() {
  // Placing the handles one by one must not pull the other pair's distance along.
  ui_->linkScaleButton->setChecked(false);
  tavri::ms::MetaInformation group;
  if (registrationPageStoredGroup(*currentRecord_, group)) {
    // The page was left before: both pins mark the same feature again.
    const TransformMatrix flip = registrationPageReadFlip(group);
    registrationOutline_->setTransform(toQTransform(flip));
    // The flip goes on the left and so acts after the mapping from pixmap to world, the same order
    // as in on_flipButton_clicked.
    alignment_->setBaseTransform(
        toQTransform(tavri::ms::multiplyTransforms(flip, toTransformMatrix(registrationPixmap_->transform()))));
    const QPointF pin = registrationPageReadPoint(group, "PinPosX", "PinPosY");
    const QPointF handle = registrationPageReadPoint(group, "RotPosX", "RotPosY");
    registrationPin_->setPos(pin);
    registrationHandle_->setPos(handle);
    // Stored positions lie in the flipped scene. Undoing the flip gives the section's own
    // coordinates, and its transform then carries them into the reference's scene.
    const TransformMatrix toReference =
        tavri::ms::multiplyTransforms(currentRecord_->getTransform(), tavri::ms::invertTransform(flip));
    referencePin_->setPos(registrationPageMap(toReference, pin));
    referenceHandle_->setPos(registrationPageMap(toReference, handle));
    alignment_->alignRotation();
    int linked = 0;
    RegionRegistration::readMetaNumber(group, "ScalesLinked", linked);
    // Linked again only after the four positions are set; checking the button gives the
    // registration handle the reference handle's distance.
    ui_->linkScaleButton->setChecked(linked != 0);
    return;
  }
  // Pin at the centre of the outline, handle three quarters along its diagonal.
  const QPolygonF outline = currentRecord_->getOutline();
  // Points 0 and 2 are taken as opposite corners. For (0, 0) and (40, 20) the pin goes to (20, 10)
  // and the handle to (30, 15). With fewer than three points both stay where they are.
  if (outline.size() >= 3) {
    const QPointF centre = (outline[0] + outline[2]) / 2;
    registrationPin_->setPos(centre);
    registrationHandle_->setPos(centre + (centre - outline[0]) / 2);
  }
  tavri::ms::MetaInformation referenceGroup;
  // A reference that was registered itself offers its own teach points, carried to where its
  // alignment put them, so the same feature can be followed through the stack.
  if (registrationPageStoredGroup(*referenceRecord_, referenceGroup)) {
    const TransformMatrix toReference = tavri::ms::multiplyTransforms(
        referenceRecord_->getTransform(), tavri::ms::invertTransform(registrationPageReadFlip(referenceGroup)));
    referencePin_->setPos(
        registrationPageMap(toReference, registrationPageReadPoint(referenceGroup, "PinPosX", "PinPosY")));
    referenceHandle_->setPos(
        registrationPageMap(toReference, registrationPageReadPoint(referenceGroup, "RotPosX", "RotPosY")));
  } else {
    const QPolygonF referenceOutline = referenceRecord_->getOutline();
    if (referenceOutline.size() >= 3) {
      // The reference outline already has its record's transform, which turns the default points
      // into scene positions.
      const QTransform placed = referenceOutline_->transform();
      const QPointF centre = (referenceOutline[0] + referenceOutline[2]) / 2;
      referencePin_->setPos(placed.map(centre));
      referenceHandle_->setPos(placed.map(centre + (centre - referenceOutline[0]) / 2));
    }
  }
  // Checking the button runs on_linkScaleButton_toggled, so the two pairs start with equal
  // distances.
  ui_->linkScaleButton->setChecked(true);
}

// Going back keeps the work done so far unless discardOnCleanup was called. A failure is shown but
// cannot stop the page from being left, so the flag and the pixmaps are cleared either way.
void RegistrationPage::cleanupPage() {
  try {
    if (!discard_) applyRegistration();
  } catch (const std::exception& e) {
    showError(e);
  }
  discard_ = false;
  clearPixmaps();
  QWizardPage::cleanupPage();
}

// Can be repeated after an error: once a record has its alignment, applying it again yields a
// change that is the identity up to rounding, so later sections do not move twice.
bool RegistrationPage::validatePage() {
  try {
    applyRegistration();
    if (isLastSection()) store3DObject();
  } catch (const std::exception& e) {
    showError(e);
    return false;
  }
  clearPixmaps();
  return true;
}

// Holds for one clean-up: cleanupPage resets the flag afterwards, and initializePage resets it
// too.
void RegistrationPage::discardOnCleanup() {
  discard_ = true;
}

// Ends the wizard before the pages of sections that were not selected.
int RegistrationPage::nextId() const {
  return isLastSection() ? -1 : QWizardPage::nextId();
}

// Turns what the comparison view shows into record transforms. Matrices multiply from the right:
// world to pixmap first, then pixmap to the reference's scene.
void RegistrationPage::applyRegistration() {
  if (currentRecord_ == nullptr) return;
  // Everything that can fail comes before the records change.
  const TransformMatrix scene = toTransformMatrix(overlay_->sceneTransform());
  // The round trip through QTransform leaves what a 2-D transform can hold, the same form in which
  // the records receive their transforms below.
  const TransformMatrix aligned =
      toTransformMatrix(toQTransform(tavri::ms::multiplyTransforms(scene, toTransformMatrix(worldToPixmap_))));
  // The change is what must follow the old transform to reach the new one. If a section shifted by
  // 10 is now aligned at 13, the change is a shift of 3, and a later section at 25 goes to 28,
  // still 15 away.
  const TransformMatrix change =
      tavri::ms::multiplyTransforms(aligned, tavri::ms::invertTransform(currentRecord_->getTransform()));

  tavri::ms::MetaInformation meta;
  meta.enterGroup(registrationPageGroup);
  meta.setValue("PinPosX", RegionRegistration::toMetaText(registrationPin_->pos().x()));
  meta.setValue("PinPosY", RegionRegistration::toMetaText(registrationPin_->pos().y()));
  meta.setValue("RotPosX", RegionRegistration::toMetaText(registrationHandle_->pos().x()));
  meta.setValue("RotPosY", RegionRegistration::toMetaText(registrationHandle_->pos().y()));
  meta.setValue("ScalesLinked", ui_->linkScaleButton->isChecked() ? "1" : "0");
  // The outline's transform holds nothing but the flip, since initializePage resets it and only
  // the flip button and the stored flip change it.
  const TransformMatrix flip = toTransformMatrix(registrationOutline_->transform());
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      meta.setValue(registrationPageFlipKey(row, column), RegionRegistration::toMetaText(flip(row, column)));
    }
  }
  currentRecord_->getRegion()->setMetaInformation(meta);

  // This section gets the alignment; later ones keep their place relative to it.
  for (std::size_t k = index_; k < records_.size(); ++k) {
    records_[k].setTransform(toQTransform(tavri::ms::multiplyTransforms(change, records_[k].getTransform())));
  }
}

// Takes the leading run of selected records with their spots and transforms, which must already
// include this page's alignment; validatePage therefore applies it first.
void RegistrationPage::store3DObject() {
  std::vector<tavri::ms::RegistrationSection> sections;
  for (const RegionRegistration& record : records_) {
    if (!record.isSelected()) break;
    sections.push_back({record.getRegion()->getSpots().toVector(), record.getTransform()});
  }
  const auto storage = currentRecord_->getRegion()->getStorage();
  if (!storage) throw std::runtime_error("The project is no longer open.");
  // The new object first: should storing it fail, the earlier one is still there.
  const auto created = storage->addRegistration(sections, tavri::ms::ObjectName("3D Object"));
  for (const auto& registration : storage->getRegistrations()) {
    // Two registrations survive the clearing: one marked "Initial" and the one just created.
    if (registration->getMetaValue("Initial") == "true" || registration->getId() == created->getId()) continue;
    storage->removeObject(*registration);
  }
  storage->flush();
}

// Releases the image data while the page is not shown. Outlines, transforms and handles stay, and
// initializePage loads the images again.
void RegistrationPage::clearPixmaps() {
  referencePixmap_->setPixmap(QPixmap());
  registrationPixmap_->setPixmap(QPixmap());
  referenceCrop_->setPixmap(QPixmap());
  overlay_->setPixmap(QPixmap());
}

void RegistrationPage::showError(const std::exception& error) {
  showErrorBox(this, QMessageBox::Critical, "Error", QString::fromStdString(error.what()));
}

// The positions are not needed, as the alignment holds the four handles and works from them
// directly.
void RegistrationPage::onTeachpointPositionChanged(QPointF, QPointF) {
  alignment_->alignPosition();
}

void RegistrationPage::onRotationPointRotationChanged(double) {
  alignment_->alignRotation();
}

// While linked, both handles get the new distance before the scale is aligned; otherwise each
// keeps its own and the alignment uses the two as they stand.
void RegistrationPage::onRotationPointDistanceChanged(double d) {
  if (ui_->linkScaleButton->isChecked()) {
    registrationHandle_->setDistance(d);
    referenceHandle_->setDistance(d);
  }
  alignment_->alignScale();
}

void RegistrationPage::on_flipButton_clicked() {
  // The reflection across the line through the registration pin along its handle.
  const double phi = 2 * registrationHandle_->getAngle() * M_PI / 180;
  const QPointF pin = registrationPin_->pos();
  TransformMatrix reflection;
  reflection(0, 0) = std::cos(phi);
  reflection(0, 1) = std::sin(phi);
  reflection(1, 0) = std::sin(phi);
  reflection(1, 1) = -std::cos(phi);
  // Moves the pin to the origin, reflects, and moves back. With the pin at x = 10 and an upright
  // handle, x = 12 becomes 2, then -2, then 8. Pin and handle lie on the mirror line and so keep
  // their places.
  const TransformMatrix mirror = tavri::ms::multiplyTransforms(
      tavri::ms::multiplyTransforms(registrationPageTranslation(pin), reflection), registrationPageTranslation(-pin));
  // Outline and image get the same mirror, applied after earlier flips. The outline's transform is
  // also what applyRegistration stores as the flip.
  registrationOutline_->setTransform(
      toQTransform(tavri::ms::multiplyTransforms(mirror, toTransformMatrix(registrationOutline_->transform()))));
  alignment_->setBaseTransform(
      toQTransform(tavri::ms::multiplyTransforms(mirror, toTransformMatrix(registrationPixmap_->transform()))));
}

void RegistrationPage::on_compositionModeBox_currentIndexChanged(int) {
  sharedCompositionMode_ = ui_->compositionModeBox->currentData().toInt();
  overlay_->setCompositionMode(sharedCompositionMode_);
}

void RegistrationPage::on_zoomFixedButton_clicked() {
  ui_->fixedImageView->fitInView(referenceOutline_, Qt::KeepAspectRatio);
  ui_->fixedImageView->centerOn(referenceOutline_);
}

void RegistrationPage::on_zoomMovingButton_clicked() {
  ui_->movingImageView->fitInView(registrationOutline_, Qt::KeepAspectRatio);
  ui_->movingImageView->centerOn(registrationOutline_);
}

void RegistrationPage::on_zoomDiffButton_clicked() {
  // This scene has no outline of its own, so the view fits the extent of the two cropped images.
  ui_->diffView->fitInView(diffScene_->itemsBoundingRect(), Qt::KeepAspectRatio);
}

// Hiding leaves the overlay's transform alone, so the alignment can still be applied.
void RegistrationPage::on_movingImageVisibleButton_toggled(bool checked) {
  overlay_->setVisible(checked);
}

void RegistrationPage::on_fixedImageVisibleButton_toggled(bool checked) {
  referenceCrop_->setVisible(checked);
}

// Linking adapts the registration side to the reference, never the other way round; unlinking
// changes no distance.
void RegistrationPage::on_linkScaleButton_toggled(bool checked) {
  if (checked) registrationHandle_->setDistance(referenceHandle_->getDistance());
}

// Looks the image up by id at the time of use and throws when the project is closed, or when the
// id no longer leads to an optical image. The calling slots show the error.
RegistrationPage::LoadedImage RegistrationPage::loadImage(const QVariant& id) {
  const auto storage = currentRecord_->getRegion()->getStorage();
  if (!storage) throw std::runtime_error("The project is no longer open.");
  LoadedImage loaded;
  loaded.image = std::dynamic_pointer_cast<tavri::ms::OpticalImage>(storage->getObject(id.toString().toStdString()));
  const auto& image = loaded.image;
  if (!image) throw std::runtime_error("The optical image " + id.toString().toStdString() + " no longer exists.");
  ImageLoader loader(image->getImageData(), this);
  const TransformMatrix worldToImage = image->getWorld2Px();
  const TransformMatrix scale = loader.getScaleTransform();
  // A pixmap pixel is first scaled to an image pixel and then taken to world coordinates. With a
  // pixmap at a quarter of the image's size, pixel (10, 10) stands for image pixel (40, 40).
  loaded.pixmapToWorld = tavri::ms::multiplyTransforms(tavri::ms::invertTransform(worldToImage), scale);
  loaded.worldToPixmap = tavri::ms::multiplyTransforms(tavri::ms::invertTransform(scale), worldToImage);
  loaded.pixmap = loader.readPixmap();
  return loaded;
}

void RegistrationPage::on_referenceImageBox_currentIndexChanged(int index) {
  if (index < 0 || referenceRecord_ == nullptr) return;
  // Cleared before loading, so that a failed load does not leave the previous image under the new
  // name.
  referencePixmap_->setPixmap(QPixmap());
  referenceCrop_->setPixmap(QPixmap());
  try {
    const LoadedImage loaded = loadImage(ui_->referenceImageBox->itemData(index));
    // Remembered in the record, so fillImageBox selects this image the next time.
    referenceRecord_->setOpticalImage(loaded.image);
    const QTransform placed =
        toQTransform(tavri::ms::multiplyTransforms(referenceRecord_->getTransform(), loaded.pixmapToWorld));
    referencePixmap_->setPixmap(loaded.pixmap);
    referencePixmap_->setTransform(placed);
    // The crop is worked out in the section's own coordinates, without the record's transform;
    // that comes in with the placement, which is shared with the full pixmap.
    registrationPageShowCrop(referenceCrop_, loaded.pixmap, referenceRecord_->getOutline(), loaded.worldToPixmap);
    referenceCrop_->setTransform(placed);
  } catch (const std::exception& e) {
    showError(e);
  }
  on_zoomFixedButton_clicked();
  on_zoomDiffButton_clicked();
}

// Unlike the reference, this image is placed without its record's transform: it shows in its own
// world coordinates plus the flip, and the alignment supplies the rest.
void RegistrationPage::on_registrationImageBox_currentIndexChanged(int index) {
  if (index < 0 || currentRecord_ == nullptr) return;
  registrationPixmap_->setPixmap(QPixmap());
  overlay_->setPixmap(QPixmap());
  try {
    const LoadedImage loaded = loadImage(ui_->registrationImageBox->itemData(index));
    currentRecord_->setOpticalImage(loaded.image);
    registrationPixmap_->setPixmap(loaded.pixmap);
    registrationPageShowCrop(overlay_, loaded.pixmap, currentRecord_->getOutline(), loaded.worldToPixmap);
    // This matrix and the base transform belong to the same image, and applyRegistration combines
    // them, so they change together. If loading fails, both keep their previous values.
    worldToPixmap_ = toQTransform(loaded.worldToPixmap);
    alignment_->setBaseTransform(toQTransform(
        tavri::ms::multiplyTransforms(toTransformMatrix(registrationOutline_->transform()), loaded.pixmapToWorld)));
  } catch (const std::exception& e) {
    showError(e);
  }
  on_zoomMovingButton_clicked();
}

// Switches the reference and its image but leaves the teach points where they are; they are placed
// only when the page is initialized.
void RegistrationPage::on_referenceRegionBox_currentIndexChanged(int index) {
  if (index < 0) return;
  const auto position = static_cast<std::size_t>(ui_->referenceRegionBox->itemData(index).toInt());
  if (position >= records_.size()) return;
  referenceRecord_ = &records_[position];
  referenceOutline_->setPolygon(referenceRecord_->getOutline());
  referenceOutline_->setTransform(toQTransform(referenceRecord_->getTransform()));
  try {
    ui_->referenceImageLabel->setText(
        tr("Reference Region: %0 (z=%1)")
            .arg(QString::fromStdString(referenceRecord_->getRegion()->getName().toString()))
            .arg(referenceRecord_->getZ(), 0, 'g', 6));
    fillImageBox(ui_->referenceImageBox, *referenceRecord_);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // fillImageBox blocks the box's signals, so the image is loaded by this direct call.
  on_referenceImageBox_currentIndexChanged(ui_->referenceImageBox->currentIndex());
}
