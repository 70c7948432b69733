#pragma once

#include <QPointF>
#include <QTransform>
#include <QWizardPage>

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

#include "tavri/ms/TransformMatrix.h"

namespace tavri::ms {
class OpticalImage;
}
class OverlayImageItem;
class PositionHandle;
class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsPolygonItem;
class QGraphicsScene;
class QVariant;
class RegionRegistration;
class RotationHandle;
class TeachPointAlignment;

namespace Ui {
class RegistrationPage;
}

/// Registers one serial section onto an earlier, already placed one by teach points: a pin
/// and a rotation handle on each section's optical image, and a comparison view that blends
/// the registration image over the reference. Leaving the page forward or back applies the
/// alignment to this section and carries it over to every later one; the last selected
/// section's page stores the sections as the project's "3D Object" on Finish.
class RegistrationPage : public QWizardPage {
  Q_OBJECT

public:
  /// `index` is the list position of the section this page registers (1 or more).
  RegistrationPage(std::vector<RegionRegistration>& records, std::size_t index, QWidget* parent);
  ~RegistrationPage() override;

  /// Brings the page up to date from the records and from the teach points stored with the section.
  void initializePage() override;
  /// Applies the alignment and stores the teach points; an error is shown.
  void cleanupPage() override;
  /// As cleanupPage, and the final page stores the 3-D object; an error is shown and keeps the page.
  bool validatePage() override;
  /// -1 after the last selected section.
  int nextId() const override;
  /// The next clean-up, the toolkit's on Cancel, applies and stores nothing.
  void discardOnCleanup();

public Q_SLOTS:
  void onTeachpointPositionChanged(QPointF oldPos, QPointF newPos);
  void onRotationPointRotationChanged(double angle);
  void onRotationPointDistanceChanged(double d);

private Q_SLOTS:
  void on_flipButton_clicked();
  void on_compositionModeBox_currentIndexChanged(int index);
  void on_zoomFixedButton_clicked();
  void on_zoomMovingButton_clicked();
  void on_zoomDiffButton_clicked();
  void on_movingImageVisibleButton_toggled(bool checked);
  void on_fixedImageVisibleButton_toggled(bool checked);
  void on_linkScaleButton_toggled(bool checked);
  void on_referenceImageBox_currentIndexChanged(int index);
  void on_registrationImageBox_currentIndexChanged(int index);
  void on_referenceRegionBox_currentIndexChanged(int index);

private:
  struct LoadedImage;
  bool isLastSection() const;
  /// Images of the record as box items; the chosen one, else the last overview image, is current.
  void fillImageBox(QComboBox* box, const RegionRegistration& record);
  LoadedImage loadImage(const QVariant& id);
  void placeTeachPoints();
  /// Stores the teach points with the section and moves this and every later section by the alignment.
  void applyRegistration();
  void store3DObject();
  void clearPixmaps();
  void showError(const std::exception& error);

  std::unique_ptr<Ui::RegistrationPage> ui_;
  std::vector<RegionRegistration>& records_;
  std::size_t index_;
  RegionRegistration* currentRecord_ = nullptr;
  RegionRegistration* referenceRecord_ = nullptr;
  QGraphicsPixmapItem* registrationPixmap_;
  QGraphicsPolygonItem* registrationOutline_;
  PositionHandle* registrationPin_;
  RotationHandle* registrationHandle_;
  QGraphicsPixmapItem* referencePixmap_;
  QGraphicsPolygonItem* referenceOutline_;
  PositionHandle* referencePin_;
  RotationHandle* referenceHandle_;
  OverlayImageItem* overlay_;
  QGraphicsPixmapItem* referenceCrop_;
  QTransform worldToPixmap_;
  QGraphicsScene* referenceScene_;
  QGraphicsScene* registrationScene_;
  QGraphicsScene* diffScene_;
  std::unique_ptr<TeachPointAlignment> alignment_;
  bool discard_ = false;

  /// The blend mode last chosen on any page; the next page opens with it.
  static int sharedCompositionMode_;
};
