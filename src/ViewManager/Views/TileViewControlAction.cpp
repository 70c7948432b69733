/*
 * Holds the tile view's grid size and page and keeps its toolbar controls in step with them. An
 * edit in a control reaches one of the value slots, which raises it to at least 1, stores it and
 * signals it; valuesChanged then carries the state back to the controls made by createWidget.
 * Values set from code or read from a bookmark are raised to 1 in the same way.
 */
#include "src/ViewManager/Views/TileViewControlAction.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "src/ViewManager/Views/TileViewControl.h"
#include "tavri/ms/MetaInformation.h"

namespace {

// A grid needs one column, one row and a first page: a bookmark holding 0 (or no number at
// all) must not leave the page count dividing by zero.
size_t tileViewControlAtLeastOne(long long value) {
  return value < 1 ? 1 : static_cast<size_t>(value);
}

// Accepts the text when stoll used all of it: "12" gives 12, while "12x" stops after 2 of 3
// characters and gives 0. Empty or out-of-range text throws and gives 0 too, which restoreState
// turns into 1.
long long tileViewControlReadInteger(const std::string& text) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used, 10);
    return used == text.size() ? value : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

TileViewControlAction::TileViewControlAction(QObject* parent) : QWidgetAction(parent) {}

size_t TileViewControlAction::getPageCount() const {
  const size_t perPage = columns_ * rows_;
  // Rounds up: 7 tiles on 2 × 2 give (7 + 3) / 4 = 2 pages; 0 tiles give 3 / 4 = 0, raised to 1
  // below.
  const size_t pages = (itemCount_ + perPage - 1) / perPage;
  return pages == 0 ? 1 : pages;
}

void TileViewControlAction::setItemCount(size_t count) {
  itemCount_ = count;
  updatePageCount();
}

void TileViewControlAction::setPage(size_t page) {
  // Capped before the cast, since a larger size_t would not fit the slot's int; page 0 becomes 1
  // in the slot.
  on_pageSpinBox_valueChanged(static_cast<int>(std::min<size_t>(page, std::numeric_limits<int>::max())));
}

// Takes the rows first, while the signals send the columns first.
void TileViewControlAction::setTableLayout(size_t rows, size_t columns) {
  rows_ = std::max<size_t>(rows, 1);
  columns_ = std::max<size_t>(columns, 1);
  emitTableLayout();
}

void TileViewControlAction::on_columnSpinBox_valueChanged(int value) {
  columns_ = tileViewControlAtLeastOne(value);
  emitTableLayout();
}

void TileViewControlAction::on_rowSpinBox_valueChanged(int value) {
  rows_ = tileViewControlAtLeastOne(value);
  emitTableLayout();
}

void TileViewControlAction::on_pageSpinBox_valueChanged(int value) {
  page_ = tileViewControlAtLeastOne(value);
  Q_EMIT pageChanged(page_);
  Q_EMIT valuesChanged(columns_, rows_, page_);
}

void TileViewControlAction::saveState(tavri::ms::MetaInformation& info) {
  info.enterGroup("TileView");
  info.setValue("#Columns", std::to_string(columns_));
  info.setValue("#Rows", std::to_string(rows_));
  info.setValue("Page", std::to_string(page_));
  info.leaveGroup();
}

void TileViewControlAction::restoreState(tavri::ms::MetaInformation& info) {
  info.enterGroup("TileView");
  columns_ = tileViewControlAtLeastOne(tileViewControlReadInteger(info.getValue("#Columns")));
  rows_ = tileViewControlAtLeastOne(tileViewControlReadInteger(info.getValue("#Rows")));
  page_ = tileViewControlAtLeastOne(tileViewControlReadInteger(info.getValue("Page")));
  info.leaveGroup();
  // The page box's maximum has to rise before the page arrives, because a QSpinBox cuts a value
  // down to its maximum.
  updatePageCount();
  Q_EMIT tableLayoutChanged(columns_, rows_);
  Q_EMIT pageChanged(page_);
  Q_EMIT valuesChanged(columns_, rows_, page_);
}

QWidget* TileViewControlAction::createWidget(QWidget* parent) {
  auto* control = new TileViewControl(parent);
  connect(this, &TileViewControlAction::maxPageChanged, control, &TileViewControl::setMaxPages);
  connect(this, &TileViewControlAction::valuesChanged, control, &TileViewControl::setValues);
  connect(control, &TileViewControl::columnChanged, this, &TileViewControlAction::on_columnSpinBox_valueChanged);
  connect(control, &TileViewControl::rowChanged, this, &TileViewControlAction::on_rowSpinBox_valueChanged);
  connect(control, &TileViewControl::pageChanged, this, &TileViewControlAction::on_pageSpinBox_valueChanged);
  connect(control, &TileViewControl::fitToScreen, this, &TileViewControlAction::fitToScreen);
  // A new control has none of the state yet, so both signals are sent again; controls made earlier
  // receive them too.
  updatePageCount();
  Q_EMIT valuesChanged(columns_, rows_, page_);
  return control;
}

void TileViewControlAction::updatePageCount() {
  Q_EMIT maxPageChanged(getPageCount());
}

void TileViewControlAction::emitTableLayout() {
  updatePageCount();
  Q_EMIT tableLayoutChanged(columns_, rows_);
  Q_EMIT valuesChanged(columns_, rows_, page_);
}
