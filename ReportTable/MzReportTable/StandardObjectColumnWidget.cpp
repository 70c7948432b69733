/*
 * Builds a column of check boxes on demand and remembers them in insertion order, so that position
 * i in the list is the i-th box added.
 */
#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"

#include <algorithm>

#include "ReportTable/MzReportTable/ContentTypeCheckBox.h"
#include "ui_StandardObjectColumnWidget.h"

StandardObjectColumnWidget::StandardObjectColumnWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::StandardObjectColumnWidget>()) {
  ui_->setupUi(this);
}

StandardObjectColumnWidget::~StandardObjectColumnWidget() = default;

void StandardObjectColumnWidget::addChoice(const QString& text, int contentType, bool checked, char format,
                                           int precision) {
  // The widget is the parent and deletes the box; the list keeps a plain pointer that must not be
  // deleted.
  auto* box = new ContentTypeCheckBox(contentType, text, format, precision, this);
  box->setChecked(checked);
  ui_->verticalLayout->addWidget(box);
  choices_.push_back(box);
}

ContentTypeCheckBox* StandardObjectColumnWidget::choice(int index) const {
  if (index < 0 || index >= choiceCount()) return nullptr;
  return choices_[static_cast<std::size_t>(index)];
}

bool StandardObjectColumnWidget::anyChecked() const {
  // False while no choice has been added.
  return std::any_of(choices_.begin(), choices_.end(), [](const ContentTypeCheckBox* box) { return box->isChecked(); });
}
