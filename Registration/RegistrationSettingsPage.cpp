#include "Registration/RegistrationSettingsPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSizePolicy>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <set>

#include "Common/prompts/Prompts.h"
#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationItemModel.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

struct RegistrationSettingsPage::Ui {
  QTreeView* itemsListView;
  QTextEdit* textEdit;
  QPushButton* resetButton;
};

RegistrationSettingsPage::RegistrationSettingsPage(std::vector<RegionRegistration>& records, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui>()), records_(records) {
  setupUi();
  model_ = new RegistrationItemModel(records_, this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setDynamicSortFilter(true);
  proxy_->setSourceModel(model_);
  ui_->itemsListView->setModel(proxy_);
  ui_->itemsListView->resizeColumnToContents(1);
  ui_->itemsListView->resizeColumnToContents(0);
  ui_->itemsListView->sortByColumn(1, ui_->itemsListView->header()->sortIndicatorOrder());
  QMetaObject::connectSlotsByName(this);
}

RegistrationSettingsPage::~RegistrationSettingsPage() = default;

void RegistrationSettingsPage::setupUi() {
  setObjectName("RegistrationSettingsPage");
  resize(863, 593);
  setWindowTitle("WizardPage");
  setTitle(tr("Positioning"));
  setSubTitle(tr("Select Regions for registration and specify a z coordinate and a thickness"));
  auto* grid = new QGridLayout(this);
  grid->setObjectName("gridLayout");

  ui_->itemsListView = new QTreeView(this);
  ui_->itemsListView->setObjectName("itemsListView");
  ui_->itemsListView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ui_->itemsListView->setAlternatingRowColors(true);
  ui_->itemsListView->setUniformRowHeights(true);
  ui_->itemsListView->setItemsExpandable(false);
  ui_->itemsListView->setSortingEnabled(true);
  ui_->itemsListView->setExpandsOnDoubleClick(false);
  ui_->itemsListView->header()->setCascadingSectionResizes(true);
  ui_->itemsListView->header()->setStretchLastSection(false);
  grid->addWidget(ui_->itemsListView, 0, 0);

  ui_->textEdit = new QTextEdit(this);
  ui_->textEdit->setObjectName("textEdit");
  ui_->textEdit->setReadOnly(true);
  ui_->textEdit->setHtml("<p style=\"font-size:10pt;\"><b>" + tr("Steps:") +
                         "</b></p>"
                         "<ul style=\"font-size:10pt;\"><li>" +
                         tr("Check the Region with lowest z coordinate") + "</li><li>" +
                         tr("Enter z coordinate and thickness of the Region by double clicking the current values") +
                         "</li><li>" + tr("In order of the z coordinates:") + "<ul><li>" + tr("Check the next item") +
                         "</li><li>" +
                         tr("z coordinate and thickness will be initialized automatically, adjust if neccessary") +
                         "</li></ul></li></ul>");
  grid->addWidget(ui_->textEdit, 0, 1);

  auto* buttons = new QHBoxLayout();
  buttons->setObjectName("horizontalLayout");
  ui_->resetButton = new QPushButton(tr("Reset all entries"), this);
  ui_->resetButton->setObjectName("resetButton");
  ui_->resetButton->setToolTip(tr("Reset z coordinates and thickness for all Regions"));
  buttons->addWidget(ui_->resetButton);
  buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  grid->addLayout(buttons, 1, 0);
}

void RegistrationSettingsPage::on_resetButton_clicked() {
  model_->resetEntries();
  sortView();
}

void RegistrationSettingsPage::sortView() {
  proxy_->invalidate();
  proxy_->sort(proxy_->sortColumn(), proxy_->sortOrder());
}

bool RegistrationSettingsPage::validatePage() {
  std::set<std::uint64_t> spots;
  for (const RegionRegistration& record : records_) {
    if (!record.isSelected()) continue;
    if (record.getThickness() == 0) {
      prompts().critical(this, "Error", tr("The thickness has to be specified for all selected Regions"));
      return false;
    }
    for (const std::uint64_t spot : record.getRegion()->getSpots()) {
      if (!spots.insert(spot).second) {
        prompts().critical(this, "Error",
                              tr("You are trying to register overlapping Regions. This is not supported"));
        return false;
      }
    }
  }
  model_->sortIntoRegistrationOrder();
  sortView();
  const auto selected = std::count_if(records_.begin(), records_.end(),
                                      [](const RegionRegistration& record) { return record.isSelected(); });
  if (selected < 2) {
    prompts().critical(this, "Error", tr("At least 2 Regions have to be selected"));
    return false;
  }
  return true;
}
