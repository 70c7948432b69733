/*
 * Offers the optical images that cover a region together with the region's tree, and reports the
 * user's choice through the getters. The constructor filters the images once; images_ keeps the
 * accepted ones, and each list item stores its position there, which getSelectedImage() uses to
 * find the image again. OK stays disabled until an image is selected, so a region without a
 * covering image cannot be confirmed.
 */
#include "Storage/ExportDialogs/ExportRegionToExchangeFormatDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <utility>

#include "Common/ImageLoader.h"
#include "Common/WindowFlags.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/SpotList.h"
#include "ui_ExportRegionToExchangeFormatDialog.h"

ExportRegionToExchangeFormatDialog::ExportRegionToExchangeFormatDialog(tavri::ms::AbstractRegionPtr region,
                                                                       QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ExportRegionToExchangeFormatDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  ui_->regionTreeWidget->setRootRegion(region);
  if (region) {
    ui_->regionTreeWidget->checkRegion(region);
    ui_->regionTreeWidget->setAllChecked(true);
    const auto regionSpots = region->getSpots().toVector();
    const auto storage = region->getStorage();
    for (const auto& image : storage ? storage->getOpticalImages() : std::vector<std::shared_ptr<tavri::ms::OpticalImage>>{}) {
      // For example, image spots {1, 2, 3, 5} cover region spots {2, 5} but not {2, 4}. A region
      // without spots is covered by each image, since an empty range is always included.
      const auto imageSpots = image->getSpots().toVector();
      // Both lists are sorted: the image covers the region when it holds every spot of it.
      if (!std::includes(imageSpots.begin(), imageSpots.end(), regionSpots.begin(), regionSpots.end())) continue;
      images_.push_back(image);
      auto* item = new QListWidgetItem(QString::fromStdString(image->getName().toString()), ui_->imageListWidget);
      // Stored with the item, so finding the image does not depend on the row the item has in the
      // list.
      item->setData(Qt::UserRole, static_cast<int>(images_.size() - 1));
      ImageLoader loader(image->getImageData(), nullptr);
      const QPixmap pixmap = loader.readPixmap();
      // Keeps the proportions: 400 x 300 becomes 100 x 75. An image that cannot be read stays in
      // the list by its name alone.
      if (!pixmap.isNull()) item->setData(Qt::DecorationRole, pixmap.scaledToWidth(100, Qt::FastTransformation));
    }
  }
  connect(ui_->imageListWidget, &QListWidget::itemSelectionChanged, this,
          &ExportRegionToExchangeFormatDialog::imageSelectionChanged);
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

ExportRegionToExchangeFormatDialog::~ExportRegionToExchangeFormatDialog() = default;

std::shared_ptr<tavri::ms::OpticalImage> ExportRegionToExchangeFormatDialog::getSelectedImage() const {
  const QListWidgetItem* item = ui_->imageListWidget->currentItem();
  if (!item) return nullptr;
  const int index = item->data(Qt::UserRole).toInt();
  if (index < 0 || index >= static_cast<int>(images_.size())) return nullptr;
  return images_[index];
}

std::vector<tavri::ms::AbstractRegionPtr> ExportRegionToExchangeFormatDialog::getCheckedRegions() const {
  return ui_->regionTreeWidget->getCheckedRegions();
}

bool ExportRegionToExchangeFormatDialog::isCompressed() const { return ui_->compressCheckBox->isChecked(); }

void ExportRegionToExchangeFormatDialog::imageSelectionChanged() {
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui_->imageListWidget->selectedItems().isEmpty());
}
