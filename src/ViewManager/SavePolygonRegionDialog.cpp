/*
 * Shows a modal form in which the user picks a parent from a tree of regions and enters a name, a
 * colour and comments. Filling the tree also rebuilds shownRegions_, and the index stored in a
 * tree item leads from the item back to its region in that list. The tree is filled at
 * construction and again when a filter is set. Edits of the name and moves in the tree both end in
 * updateOkButton. The answers stay in the widgets and color_ until the caller reads them; only
 * saveMetaInformation writes to an object.
 */
#include "src/ViewManager/SavePolygonRegionDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "Common/WindowFlags.h"
#include "tavri/ms/Region.h"

namespace {
// Tree items name their region by its index in the shown list.
constexpr int savePolygonRegionIndexRole = Qt::UserRole + 1;
}  // namespace

SavePolygonRegionDialog::SavePolygonRegionDialog(const std::shared_ptr<tavri::ms::Region>& rootRegion,
                                                 QWidget* parent)
    : QDialog(parent), rootRegion_(rootRegion) {
  setObjectName(QStringLiteral("SavePolygonRegionDialog"));
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  setModal(true);
  setMinimumWidth(400);
  auto* layout = new QVBoxLayout(this);
  regionTree_ = new QTreeWidget(this);
  regionTree_->setObjectName(QStringLiteral("regionTree"));
  regionTree_->setHeaderLabel(tr("Parent Region"));
  layout->addWidget(regionTree_);
  infoLabel_ = new QLabel(this);
  infoLabel_->setObjectName(QStringLiteral("infoLabel"));
  infoLabel_->setVisible(false);
  layout->addWidget(infoLabel_);
  auto* form = new QFormLayout;
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("nameEdit"));
  form->addRow(tr("Name:"), nameEdit_);
  colorButton_ = new QPushButton(this);
  colorButton_->setObjectName(QStringLiteral("colorButton"));
  form->addRow(tr("Color:"), colorButton_);
  commentsEdit_ = new QPlainTextEdit(this);
  commentsEdit_->setObjectName(QStringLiteral("commentsEdit"));
  form->addRow(tr("Comments:"), commentsEdit_);
  layout->addLayout(form);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->setObjectName(QStringLiteral("buttonBox"));
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &SavePolygonRegionDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &SavePolygonRegionDialog::reject);
  connect(colorButton_, &QPushButton::clicked, this, &SavePolygonRegionDialog::onChooseColor);
  connect(nameEdit_, &QLineEdit::textChanged, this, &SavePolygonRegionDialog::updateOkButton);
  connect(regionTree_, &QTreeWidget::currentItemChanged, this, &SavePolygonRegionDialog::updateOkButton);
  // These two calls come last: setColor writes to colorButton_, and fillTree ends in
  // updateOkButton, which reads nameEdit_ and buttons_.
  setColor(color_);
  fillTree();
}

SavePolygonRegionDialog::~SavePolygonRegionDialog() = default;

void SavePolygonRegionDialog::setInfoText(const QString& text) {
  infoLabel_->setText(text);
  infoLabel_->setVisible(!text.isEmpty());
}

void SavePolygonRegionDialog::setNamePlaceholderText(const QString& text) { nameEdit_->setPlaceholderText(text); }

void SavePolygonRegionDialog::setRegionFilter(Filter filter) {
  filter_ = std::move(filter);
  // Refilling drops the current choice: the root becomes current again, or nothing does when the
  // filter rejects it.
  fillTree();
}

void SavePolygonRegionDialog::fillTree() {
  // Tree and list are emptied together, because an index kept from an earlier fill would lead to
  // the wrong region.
  regionTree_->clear();
  shownRegions_.clear();
  // A lambda cannot name itself, so it is passed in as self. Regions are numbered parent first:
  // the root gets 0, its first child 1, that child's own child 2, and only then the root's second
  // child 3.
  const auto addRegion = [this](const auto& self, const std::shared_ptr<tavri::ms::Region>& region,
                                QTreeWidgetItem* parentItem) -> void {
    // Null stands for a missing root or for a child whose cast to Region failed. Returning here
    // also skips the children.
    if (!region || (filter_ && filter_(region))) return;
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(regionTree_);
    item->setText(0, QString::fromStdString(region->getName().toString()));
    item->setData(0, savePolygonRegionIndexRole, static_cast<int>(shownRegions_.size()));
    shownRegions_.push_back(region);
    for (const auto& child : region->getChildren()) {
      self(self, std::dynamic_pointer_cast<tavri::ms::Region>(child), item);
    }
  };
  addRegion(addRegion, rootRegion_, nullptr);
  regionTree_->expandAll();
  if (regionTree_->topLevelItemCount() > 0) regionTree_->setCurrentItem(regionTree_->topLevelItem(0));
  updateOkButton();
}

std::shared_ptr<tavri::ms::Region> SavePolygonRegionDialog::getSelectedRegion() const {
  const QTreeWidgetItem* item = regionTree_->currentItem();
  if (!item) return nullptr;
  return shownRegions_.at(static_cast<std::size_t>(item->data(0, savePolygonRegionIndexRole).toInt()));
}

QString SavePolygonRegionDialog::getName() const { return nameEdit_->text(); }

void SavePolygonRegionDialog::setColor(const QColor& color) {
  color_ = color;
  colorButton_->setText(color.name());
  colorButton_->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void SavePolygonRegionDialog::saveMetaInformation(const tavri::ms::StorageObjectPtr& object) const {
  const QString comments = commentsEdit_->toPlainText();
  // Empty comments leave a "Comments" value the object already has as it is.
  if (object && !comments.isEmpty()) object->setMetaValue("Comments", comments.toStdString());
}

void SavePolygonRegionDialog::onChooseColor() {
  const QColor chosen = QColorDialog::getColor(color_, this);
  // A cancelled colour dialog returns an invalid colour; the old one then stays.
  if (chosen.isValid()) setColor(chosen);
}

void SavePolygonRegionDialog::updateOkButton() {
  // The name is trimmed for this test only; getName returns it as typed.
  buttons_->button(QDialogButtonBox::Ok)
      ->setEnabled(regionTree_->currentItem() != nullptr && !nameEdit_->text().trimmed().isEmpty());
}
