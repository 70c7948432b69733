#include "Common/PageRangeWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include "Common/PageRangeEdit.h"

PageRangeWidget::PageRangeWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("PageRangeWidget");
  setWindowTitle("Form");
  resize(233, 22);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setContentsMargins(0, 0, 0, 0);
  pageRangeEdit_ = new PageRangeEdit;
  pageRangeEdit_->setObjectName("pageRangeEdit");
  iconLabel_ = new QLabel;
  iconLabel_->setObjectName("iconLabel");
  iconLabel_->setFixedSize(22, 22);
  layout->addWidget(pageRangeEdit_);
  layout->addWidget(iconLabel_);
  connect(pageRangeEdit_, &QLineEdit::textChanged, this, &PageRangeWidget::on_pageRangeEdit_textChanged);
  setIcon(":/Menus/Help");
  setItemName("components");
}

void PageRangeWidget::setIcon(const QString& resource) {
  iconLabel_->setPixmap(QPixmap(resource).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void PageRangeWidget::setItemName(const QString& name) {
  const QString tip = tr("Enter the ") + name + tr(" you want, separated by commas.\r\n") + tr("Example: 1, 3, 4-7, 9");
  iconLabel_->setToolTip(tip);
  pageRangeEdit_->setToolTip(tip);
}

std::vector<std::uint64_t> PageRangeWidget::getPages(std::uint64_t itemCount) const {
  return pageRangeEdit_->getPages(itemCount);
}

void PageRangeWidget::on_pageRangeEdit_textChanged(const QString&) {
  setIcon(pageRangeEdit_->hasAcceptableInput() ? ":/Menus/Check" : ":/Menus/Help");
}
