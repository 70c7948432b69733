#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"

#include <QVBoxLayout>
#include <algorithm>

#include "ReportTable/MzReportTable/ContentTypeCheckBox.h"

StandardObjectColumnWidget::StandardObjectColumnWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("StandardObjectColumnWidget");
  resize(222, 29);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  setWindowTitle(tr("Form"));
  verticalLayout_ = new QVBoxLayout(this);
  verticalLayout_->setObjectName("verticalLayout");
  verticalLayout_->setContentsMargins(0, 0, 0, 0);
}

void StandardObjectColumnWidget::addChoice(const QString& text, int contentType, bool checked, char format,
                                           int precision) {
  auto* box = new ContentTypeCheckBox(contentType, text, format, precision, this);
  box->setChecked(checked);
  verticalLayout_->addWidget(box);
  choices_.push_back(box);
}

ContentTypeCheckBox* StandardObjectColumnWidget::choice(int index) const {
  if (index < 0 || index >= choiceCount()) return nullptr;
  return choices_[static_cast<std::size_t>(index)];
}

bool StandardObjectColumnWidget::anyChecked() const {
  return std::any_of(choices_.begin(), choices_.end(), [](const ContentTypeCheckBox* box) { return box->isChecked(); });
}
