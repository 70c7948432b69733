#include "Storage/ExportDialogs/ExportRegionToExchangeFormatDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

#include "Common/ImageLoader.h"
#include "Common/WindowFlags.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/SpotList.h"

ExportRegionToExchangeFormatDialog::ExportRegionToExchangeFormatDialog(tavri::ms::AbstractRegionPtr region,
                                                                       QWidget* parent)
    : QDialog(parent) {
  setObjectName("ExportRegionToExchangeFormatDialog");
  resize(438, 524);
  setWindowTitle(tr("Region Exporter"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  auto* label = new QLabel(tr("Select image for export"), this);
  label->setObjectName("label");
  verticalLayout->addWidget(label);
  imageListWidget_ = new QListWidget(this);
  imageListWidget_->setObjectName("imageListWidget");
  imageListWidget_->setSpacing(0);
  verticalLayout->addWidget(imageListWidget_);
  regionTreeWidget_ = new RegionTreeWidget(this);
  regionTreeWidget_->setObjectName("regionTreeWidget");
  verticalLayout->addWidget(regionTreeWidget_);
  compressCheckBox_ = new QCheckBox(tr("Compress"), this);
  compressCheckBox_->setObjectName("compressCheckBox");
  compressCheckBox_->setChecked(true);
  verticalLayout->addWidget(compressCheckBox_);
  buttonBox_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox_->setObjectName("buttonBox");
  connect(buttonBox_, &QDialogButtonBox::accepted, this, &ExportRegionToExchangeFormatDialog::accept);
  connect(buttonBox_, &QDialogButtonBox::rejected, this, &ExportRegionToExchangeFormatDialog::reject);
  verticalLayout->addWidget(buttonBox_);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  regionTreeWidget_->setRootRegion(region);
  if (region) {
    regionTreeWidget_->checkRegion(region);
    regionTreeWidget_->setAllChecked(true);
    const auto regionSpots = region->getSpots().toVector();
    const auto storage = region->getStorage();
    for (const auto& image : storage ? storage->getOpticalImages() : std::vector<std::shared_ptr<tavri::ms::OpticalImage>>{}) {
      const auto imageSpots = image->getSpots().toVector();
      // Both lists are sorted: the image covers the region when it holds every spot of it.
      if (!std::includes(imageSpots.begin(), imageSpots.end(), regionSpots.begin(), regionSpots.end())) continue;
      images_.push_back(image);
      auto* item = new QListWidgetItem(QString::fromStdString(image->getName().toString()), imageListWidget_);
      item->setData(Qt::UserRole, static_cast<int>(images_.size() - 1));
      ImageLoader loader(image->getImageData(), nullptr);
      const QPixmap pixmap = loader.readPixmap();
      if (!pixmap.isNull()) item->setData(Qt::DecorationRole, pixmap.scaledToWidth(100, Qt::FastTransformation));
    }
  }
  connect(imageListWidget_, &QListWidget::itemSelectionChanged, this,
          &ExportRegionToExchangeFormatDialog::imageSelectionChanged);
  buttonBox_->button(QDialogButtonBox::Ok)->setEnabled(false);
}

ExportRegionToExchangeFormatDialog::~ExportRegionToExchangeFormatDialog() = default;

std::shared_ptr<tavri::ms::OpticalImage> ExportRegionToExchangeFormatDialog::getSelectedImage() const {
  const QListWidgetItem* item = imageListWidget_->currentItem();
  if (!item) return nullptr;
  const int index = item->data(Qt::UserRole).toInt();
  if (index < 0 || index >= static_cast<int>(images_.size())) return nullptr;
  return images_[index];
}

std::vector<tavri::ms::AbstractRegionPtr> ExportRegionToExchangeFormatDialog::getCheckedRegions() const {
  return regionTreeWidget_->getCheckedRegions();
}

bool ExportRegionToExchangeFormatDialog::isCompressed() const { return compressCheckBox_->isChecked(); }

void ExportRegionToExchangeFormatDialog::imageSelectionChanged() {
  buttonBox_->button(QDialogButtonBox::Ok)->setEnabled(!imageListWidget_->selectedItems().isEmpty());
}
