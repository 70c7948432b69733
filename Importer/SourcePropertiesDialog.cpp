/*
 * Shows one data set's name, optical images, meta information and attributes, and writes the edits
 * back when accepted. The constructor fills the widgets from the source, and accept() is where the
 * source gets changed. The chosen image is not stored in the source: the caller sets it before the
 * dialog runs and reads it afterwards. The source is not owned and must outlive the dialog.
 */
#include "Importer/SourcePropertiesDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include "Common/ImageLoader.h"
#include "Common/WindowFlags.h"
#include "Importer/SourceAttributeModel.h"
#include "Storage/MetaInformationTreeModel.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "ui_SourcePropertiesDialog.h"

using tavri::ms::importer::dornet::OxraSource;

namespace {

constexpr int sourcePropertiesDialogIconSize = 100;

}  // namespace

SourcePropertiesDialog::SourcePropertiesDialog(tavri::ms::importer::Source* source, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SourcePropertiesDialog>()), source_(source) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  ui_->nameLineEdit->setText(QString::fromStdString(source_->getName()));

  const auto& images = source_->getOpticalImages();
  for (std::size_t k = 0; k < images.size(); ++k) {
    // Passing the list widget as parent both inserts the item and gives the widget ownership of
    // it.
    auto* item = new QListWidgetItem(QString::fromStdString(images[k].name), ui_->imageListWidget);
    ImageLoader loader(tavri::ms::ImageRecord{images[k].imageData, images[k].imageType}, nullptr);
    const QPixmap pixmap = loader.readPixmap();
    // An image that cannot be read still gets its entry, just without an icon, so it stays
    // selectable. A 400 by 200 picture is scaled to 100 by 50.
    if (!pixmap.isNull()) {
      item->setData(Qt::DecorationRole, pixmap.scaled(sourcePropertiesDialogIconSize, sourcePropertiesDialogIconSize,
                                                      Qt::KeepAspectRatio, Qt::FastTransformation));
    }
    // The index into getOpticalImages travels with the item, so both image index methods work
    // without relying on the row number.
    item->setData(Qt::UserRole, static_cast<int>(k));
  }

  // The switch exists for an OxraSource alone; for other sources the box is hidden and accept()
  // does not read it.
  if (const auto* oxra = dynamic_cast<const OxraSource*>(source_)) {
    ui_->OxraSourceUsedProcessedPropertyCheckBox->setChecked(oxra->getUseProcessed());
  } else {
    ui_->OxraSourceUsedProcessedPropertyCheckBox->hide();
  }

  auto* proxy = new QSortFilterProxyModel(this);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->setDynamicSortFilter(true);
  // The proxy sorts without touching the model's own order and, as its parent, deletes it.
  proxy->setSourceModel(new MetaInformationTreeModel(source_->getMetaInformation(), proxy));
  ui_->metaInformationTreeView->setModel(proxy);
  ui_->metaInformationTreeView->expandAll();
  ui_->metaInformationTreeView->resizeColumnToContents(1);
  ui_->metaInformationTreeView->resizeColumnToContents(0);
  ui_->metaInformationTreeView->sortByColumn(0, Qt::AscendingOrder);

  ui_->nameLineEdit->setFocus();
  ui_->nameLineEdit->selectAll();

  ui_->attributes->setModel(new SourceAttributeModel(source_, this));
  ui_->attributes->resizeColumnToContents(0);
}

SourcePropertiesDialog::~SourcePropertiesDialog() = default;

void SourcePropertiesDialog::accept() {
  source_->setName(ui_->nameLineEdit->text().toStdString());
  if (auto* oxra = dynamic_cast<OxraSource*>(source_)) {
    oxra->setUseProcessed(ui_->OxraSourceUsedProcessedPropertyCheckBox->isChecked());
  }
  QDialog::accept();
}

int SourcePropertiesDialog::getSelectedImageIndex() const {
  const QListWidgetItem* item = ui_->imageListWidget->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void SourcePropertiesDialog::setSelectedImageIndex(int index) {
  for (int row = 0; row < ui_->imageListWidget->count(); ++row) {
    QListWidgetItem* item = ui_->imageListWidget->item(row);
    if (item->data(Qt::UserRole).toInt() == index) {
      ui_->imageListWidget->setCurrentItem(item);
      return;
    }
  }
}
