#pragma once

#include <QPixmap>
#include <QPointF>
#include <QTransform>
#include <QWizardPage>

#include <memory>
#include <vector>

#include "tavri/ms/StorageObject.h"

namespace tavri::ms {
class IStorage;
}
class OverlayImageItem;
class PositionHandle;
class QGraphicsPixmapItem;
class RotationHandle;
class StorageObjectListModel;
class TeachPointAlignment;

namespace Ui {
class CoRegistrationPage;
}

/// Aligns an image onto one of the project's optical images by teach points: a pin and a
/// rotation handle in the reference view and in the registration view; the comparison view
/// draws the aligned image over the reference with a blend mode. Accepting the page reports
/// the alignment (image pixels to world) and, unless told otherwise, stores the image file as
/// a new optical image of the project.
class CoRegistrationPage : public QWizardPage {
  Q_OBJECT

public:
  CoRegistrationPage(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~CoRegistrationPage() override;

  /// Whether accepting the page stores the image (true at first).
  void setStoreOpticalImage(bool store);

  /// Reads the image from the field "FileName" unless one was set; lists the project's optical
  /// images and shows the first; rejects the wizard when the project has none.
  void initializePage() override;
  /// The image is read again when the page is entered next.
  void cleanupPage() override;
  /// Errors (an alignment without inverse, an unreadable file, the project) are shown and keep the page.
  bool validatePage() override;

Q_SIGNALS:
  /// Pixels of the image to world coordinates.
  void registrationFinished(QTransform w2px);

public Q_SLOTS:
  void setImg(QPixmap img);
  void onTeachpointPositionChanged(QPointF oldPos, QPointF newPos);
  void onRotationPointRotationChanged(double angle);
  void onRotationPointDistanceChanged(double d);
  void resetRegistrationViews();

private Q_SLOTS:
  void on_compositionModeComboBox_currentIndexChanged(int index);
  void on_imageComboBox_currentIndexChanged(int index);
  void on_resetReferenceZoomButton_clicked();
  void on_resetRegistrationZoomButton_clicked();
  void on_resetDiffZoomButton_clicked();
  void on_showReferenceButton_toggled(bool checked);
  void on_showRegistrationButton_toggled(bool checked);
  void on_referenceGrayscaleButton_toggled(bool checked);
  void on_registrationGrayscaleButton_toggled(bool checked);
  void on_resetReferenceButton_clicked();
  void on_resetRegistrationButton_clicked();
  void on_rotateLeft_clicked();
  void on_rotateRight_clicked();
  void on_flipHorizontal_clicked();
  void on_flipVertical_clicked();

private:
  void resetReferenceHandles();
  void resetRegistrationHandles();
  void setRegistrationTransform(const QTransform& transform);
  void rotateRegistrationImage(double angle);
  void flipRegistrationImage(double angle);
  /// Turns B about the image centre by the 2 × 2 matrix q.
  void transformRegistrationImage(double q11, double q12, double q21, double q22);

  std::unique_ptr<Ui::CoRegistrationPage> ui_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<tavri::ms::StorageObjectPtr> opticalImages_;
  StorageObjectListModel* opticalImageModel_;
  QGraphicsPixmapItem* registrationImageItem_;
  PositionHandle* registrationPin_;
  RotationHandle* registrationRotationHandle_;
  QGraphicsPixmapItem* referenceImageItem_;
  PositionHandle* referencePin_;
  RotationHandle* referenceRotationHandle_;
  OverlayImageItem* overlayItem_;
  QGraphicsPixmapItem* referenceCopyItem_;
  QPixmap image_;
  bool storeOpticalImage_ = true;
  QTransform imageTransform_;
  std::unique_ptr<TeachPointAlignment> alignment_;
};
