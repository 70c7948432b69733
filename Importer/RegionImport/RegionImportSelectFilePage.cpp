/*
 * Lets the user pick an exchange file, checks it and fills the shared model with its regions,
 * image and transform. Both the button and a click into the file name field lead to openFile,
 * which moves the wizard on by itself after success. Whether the file's image already exists in
 * the storage decides which page comes next.
 */
#include "Importer/RegionImport/RegionImportSelectFilePage.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSizePolicy>
#include <QToolButton>
#include <QWizard>

#include <exception>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/ImageLoader.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Importer/RegionImport/RegionImportModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/io/RegionImport.h"
#include "tavri/ms/io/RegionImportData.h"
#include "ui_RegionImportSelectFilePage.h"

RegionImportSelectFilePage::RegionImportSelectFilePage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::RegionImportSelectFilePage>()), model_(std::move(model)) {
  ui_->setupUi(this);
  ui_->fileNameLineEdit->installEventFilter(this);
}

RegionImportSelectFilePage::~RegionImportSelectFilePage() = default;

void RegionImportSelectFilePage::on_openFileButton_clicked() {
  const QString path =
      getOpenFileNameWithLastDir(this, tr("Select TVX File"), QString(), tr("Tavri Exchange Format (*.tvx)"));
  if (path.isEmpty()) return;
  openFile(path);
}

// All checks come before the first write to the model, so a rejected file leaves the earlier
// selection, its picture and the shown path as they were. The model's storage must be set
// beforehand, because its images are searched here.
bool RegionImportSelectFilePage::openFile(const QString& path) {
  auto data = std::make_shared<tavri::ms::io::RegionImportData>();
  try {
    tavri::ms::io::readRegionExchangeFile(data, QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    // Plain text: neither the path nor the reader's text is markup.
    showErrorBox(this, QMessageBox::Information, tr("Error"),
                 tr("Unable to open ") + path + tr(". Detailed error message: ") + QString::fromStdString(e.what()),
                 QMessageBox::Ok, Qt::PlainText);
    return false;
  }
  if (data->getRegions().empty()) {
    prompts().warning(this, tr("Error"), tr("File has no regions"));
    return false;
  }
  if (data->getImageData().empty()) {
    prompts().warning(this, tr("Error"), tr("File has no image"));
    return false;
  }

  tavri::ms::TransformMatrix pixelToWorld;
  bool known = false;
  try {
    for (const auto& image : model_->getStorage()->getOpticalImages()) {
      // An image is recognised only by identical bytes, and the first match wins. Its
      // world-to-pixel transform is inverted, which gives the placement without any alignment by
      // the user.
      if (image->getImageData().bytes != data->getImageData()) continue;
      pixelToWorld = tavri::ms::invertTransform(image->getWorld2Px());
      known = true;
      break;
    }
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return false;
  }
  ImageLoader loader(tavri::ms::ImageRecord{data->getImageData(), data->getImageType()}, nullptr);
  QPixmap image = loader.readPixmap();
  // For a known image an unreadable picture is accepted, since its placement is already settled.
  if (!known && image.isNull()) {
    // Without the picture the user has nothing to align.
    prompts().warning(this, tr("Error"), tr("The image of the file cannot be read"));
    return false;
  }

  // The matrix overload stores the value as it is, so the loader's scale, set further down, does
  // not affect it. For an unknown image this is only the default until an alignment replaces it.
  model_->setPixelToWorld(pixelToWorld);
  model_->setImportData(std::move(data));
  // The name of the new optical image; a file named only ".tvx" keeps its whole name.
  const QString baseName = QFileInfo(path).completeBaseName();
  // Only the last suffix is cut: "scan.v2.tvx" gives "scan.v2".
  model_->setFileName((baseName.trimmed().isEmpty() ? QFileInfo(path).fileName() : baseName).toStdString());
  model_->setImageKnown(known);
  model_->setLoadedImageTransform(loader.getScaleTransform());
  image_ = std::move(image);
  Q_EMIT importImageChanged(image_);
  // Set before completeChanged, because isComplete looks at this text.
  ui_->fileNameLineEdit->setText(path);
  Q_EMIT completeChanged();
  // The model must be filled by now: next asks nextId, which reads the image flag.
  if (wizard() != nullptr && wizard()->currentPage() == this) wizard()->next();
  return true;
}

bool RegionImportSelectFilePage::isComplete() const {
  return !ui_->fileNameLineEdit->text().isEmpty();
}

// A known image already has its placement, so page 1 is skipped in favour of page 2.
int RegionImportSelectFilePage::nextId() const {
  return model_->getImageKnown() ? 2 : 1;
}

bool RegionImportSelectFilePage::validatePage() {
  // Sent again on each forward step, so that listeners have the current picture also after the
  // user went back and on.
  Q_EMIT importImageChanged(image_);
  return true;
}

bool RegionImportSelectFilePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->fileNameLineEdit && event->type() == QEvent::MouseButtonPress) {
    on_openFileButton_clicked();
    // Consumes the press, so the line edit does not handle it as well; other events go to the base
    // class.
    return true;
  }
  return QWizardPage::eventFilter(watched, event);
}
