/*
 * Wraps a page-range edit and an icon whose picture follows the edit's validator on each text
 * change, while parsing is left to the edit.
 */
#include "Common/PageRangeWidget.h"

#include <QLabel>
#include <QPixmap>

#include "Common/PageRangeEdit.h"
#include "ui_PageRangeWidget.h"

PageRangeWidget::PageRangeWidget(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::PageRangeWidget>()) {
  // Creates the child widgets, so it has to run before the icon and tips are set.
  ui_->setupUi(this);
  setIcon(":/Menus/Help");
  setItemName("components");
}

PageRangeWidget::~PageRangeWidget() = default;

void PageRangeWidget::setIcon(const QString& resource) {
  ui_->iconLabel->setPixmap(QPixmap(resource).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void PageRangeWidget::setItemName(const QString& name) {
  const QString tip = tr("Enter the ") + name + tr(" you want, separated by commas.\r\n") + tr("Example: 1, 3, 4-7, 9");
  ui_->iconLabel->setToolTip(tip);
  ui_->pageRangeEdit->setToolTip(tip);
}

std::vector<std::uint64_t> PageRangeWidget::getPages(std::uint64_t itemCount) const {
  return ui_->pageRangeEdit->getPages(itemCount);
}

// Connected by setupUi() through its name: renaming it or the edit breaks the link without a
// compile error.
void PageRangeWidget::on_pageRangeEdit_textChanged(const QString&) {
  setIcon(ui_->pageRangeEdit->hasAcceptableInput() ? ":/Menus/Check" : ":/Menus/Help");
}
