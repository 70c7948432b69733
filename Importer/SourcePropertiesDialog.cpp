#include "Importer/SourcePropertiesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "Common/ImageLoader.h"
#include "Common/WindowFlags.h"
#include "Importer/SourceAttributeModel.h"
#include "Storage/MetaInformationTreeModel.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/importer/dornet/OxraSource.h"

using tavri::ms::importer::dornet::OxraSource;

namespace {

constexpr int sourcePropertiesDialogIconSize = 100;

QTreeView* sourcePropertiesDialogTree(QWidget* parent, const char* name) {
  auto* view = new QTreeView(parent);
  view->setObjectName(name);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setAlternatingRowColors(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setUniformRowHeights(true);
  return view;
}

}  // namespace

struct SourcePropertiesDialog::Ui {
  QTabWidget* tabWidget;
  QLineEdit* nameLineEdit;
  QListWidget* imageListWidget;
  QCheckBox* oxraCheckBox;
  QTreeView* metaInformationTreeView;
  QTreeView* attributes;
  QDialogButtonBox* buttonBox;
};

SourcePropertiesDialog::SourcePropertiesDialog(tavri::ms::importer::Source* source, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()), source_(source) {
  setupUi();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  ui_->nameLineEdit->setText(QString::fromStdString(source_->getName()));

  const auto& images = source_->getOpticalImages();
  for (std::size_t k = 0; k < images.size(); ++k) {
    auto* item = new QListWidgetItem(QString::fromStdString(images[k].name), ui_->imageListWidget);
    ImageLoader loader(tavri::ms::ImageRecord{images[k].imageData, images[k].imageType}, nullptr);
    const QPixmap pixmap = loader.readPixmap();
    if (!pixmap.isNull()) {
      item->setData(Qt::DecorationRole, pixmap.scaled(sourcePropertiesDialogIconSize, sourcePropertiesDialogIconSize,
                                                      Qt::KeepAspectRatio, Qt::FastTransformation));
    }
    item->setData(Qt::UserRole, static_cast<int>(k));
  }

  if (const auto* oxra = dynamic_cast<const OxraSource*>(source_)) {
    ui_->oxraCheckBox->setChecked(oxra->getUseProcessed());
  } else {
    ui_->oxraCheckBox->hide();
  }

  auto* proxy = new QSortFilterProxyModel(this);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->setDynamicSortFilter(true);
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

void SourcePropertiesDialog::setupUi() {
  setObjectName("SourcePropertiesDialog");
  resize(640, 316);
  setWindowTitle(tr("Data Set Properties"));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  ui_->tabWidget = new QTabWidget(this);
  ui_->tabWidget->setObjectName("tabWidget");

  auto* general = new QWidget();
  general->setObjectName("tab");
  auto* form = new QFormLayout(general);
  form->setObjectName("formLayout");
  auto* nameLabel = new QLabel(tr("Name"), general);
  nameLabel->setObjectName("label");
  ui_->nameLineEdit = new QLineEdit(general);
  ui_->nameLineEdit->setObjectName("nameLineEdit");
  form->addRow(nameLabel, ui_->nameLineEdit);
  auto* imageLabel = new QLabel(tr("Select image for overview"), general);
  imageLabel->setObjectName("label_2");
  form->addRow(imageLabel);
  ui_->imageListWidget = new QListWidget(general);
  ui_->imageListWidget->setObjectName("imageListWidget");
  ui_->imageListWidget->setMinimumSize(0, 0);
  form->addRow(ui_->imageListWidget);
  ui_->oxraCheckBox = new QCheckBox(tr("Use Processed Spectra"), general);
  ui_->oxraCheckBox->setObjectName("OxraSourceUsedProcessedPropertyCheckBox");
  form->addRow(ui_->oxraCheckBox);
  ui_->tabWidget->addTab(general, tr("General"));

  auto* information = new QWidget();
  information->setObjectName("tab_2");
  auto* informationLayout = new QVBoxLayout(information);
  informationLayout->setObjectName("verticalLayout_2");
  ui_->metaInformationTreeView = sourcePropertiesDialogTree(information, "metaInformationTreeView");
  QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
  expanding.setHorizontalStretch(100);
  expanding.setVerticalStretch(100);
  ui_->metaInformationTreeView->setSizePolicy(expanding);
  ui_->metaInformationTreeView->setSortingEnabled(true);
  ui_->metaInformationTreeView->header()->setStretchLastSection(false);
  informationLayout->addWidget(ui_->metaInformationTreeView);
  ui_->tabWidget->addTab(information, tr("Source Information"));

  auto* attributesTab = new QWidget();
  attributesTab->setObjectName("tab_3");
  auto* attributesLayout = new QVBoxLayout(attributesTab);
  ui_->attributes = sourcePropertiesDialogTree(attributesTab, "attributes");
  ui_->attributes->setSortingEnabled(false);
  ui_->attributes->header()->setStretchLastSection(true);
  attributesLayout->addWidget(ui_->attributes);
  ui_->tabWidget->addTab(attributesTab, tr("Attributes"));
  ui_->tabWidget->setCurrentIndex(0);
  column->addWidget(ui_->tabWidget);

  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  column->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
}

void SourcePropertiesDialog::accept() {
  source_->setName(ui_->nameLineEdit->text().toStdString());
  if (auto* oxra = dynamic_cast<OxraSource*>(source_)) oxra->setUseProcessed(ui_->oxraCheckBox->isChecked());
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
