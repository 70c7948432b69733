/*
 * Fills a list with one checkable row per region attribute and lets OK through while at least one
 * row is checked. The constructor stores each attribute's position in attributes_ with its row,
 * onItemChanged recomputes the OK button after a change, and getCheckedAttributes turns the
 * checked rows back into attributes through the stored positions.
 */
#include "ReportTable/RegionReportTable/RegionPropertiesColumnDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <utility>

#include "Common/WindowFlags.h"
#include "tavri/ms/AttributeRegion.h"
#include "ui_RegionPropertiesColumnDialog.h"

RegionPropertiesColumnDialog::RegionPropertiesColumnDialog(
    std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::RegionPropertiesColumnDialog>()), attributes_(std::move(attributes)) {
  ui_->setupUi(this);
  auto* list = ui_->regionPropertiesListWidget;
  list->sortItems(Qt::AscendingOrder);
  setWindowFlags(withoutContextHelpButton(windowFlags()));

  connect(list, &QListWidget::itemChanged, this, &RegionPropertiesColumnDialog::onItemChanged);
  connect(ui_->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
          &RegionPropertiesColumnDialog::accept);
  connect(ui_->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
          &RegionPropertiesColumnDialog::reject);
  // Flags, check state and position are set before the item joins the list, so filling it sends no
  // itemChanged although the signal is already connected; OK is therefore disabled by hand below.
  for (std::size_t j = 0; j < attributes_.size(); ++j) {
    auto* item = new QListWidgetItem(QString::fromStdString(attributes_[j]->getName().toString()));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Rows need not follow the order of attributes_, since each item goes in at the top, so the
    // position travels with the item.
    item->setData(Qt::UserRole, static_cast<int>(j));
    list->insertItem(0, item);
  }
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
RegionPropertiesColumnDialog::~RegionPropertiesColumnDialog() = default;

void RegionPropertiesColumnDialog::onItemChanged() {
  bool any = false;
  for (int row = 0; row < ui_->regionPropertiesListWidget->count() && !any; ++row) {
    any = ui_->regionPropertiesListWidget->item(row)->checkState() == Qt::Checked;
  }
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(any);
}

std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> RegionPropertiesColumnDialog::getCheckedAttributes() const {
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> checked;
  for (int row = 0; row < ui_->regionPropertiesListWidget->count(); ++row) {
    const auto* item = ui_->regionPropertiesListWidget->item(row);
    if (item->checkState() != Qt::Checked) continue;
    const int position = item->data(Qt::UserRole).toInt();
    if (position >= 0 && static_cast<std::size_t>(position) < attributes_.size()) {
      checked.push_back(attributes_[static_cast<std::size_t>(position)]);
    }
  }
  return checked;
}

QListWidget* RegionPropertiesColumnDialog::getList() const { return ui_->regionPropertiesListWidget; }
QDialogButtonBox* RegionPropertiesColumnDialog::getButtonBox() const { return ui_->buttonBox; }
