#pragma once

#include <QWidgetAction>

#include <cstddef>

namespace tavri::ms {
class MetaInformation;
}

/// The paging state of the tile view (columns, rows, page and the number of tiles) and the
/// toolbar entry that shows it. Each container gets its own `TileViewControl`; all of them
/// follow this action, which is the only holder of the state.
class TileViewControlAction : public QWidgetAction {
  Q_OBJECT
public:
  explicit TileViewControlAction(QObject* parent = nullptr);

  /// ceil(tiles / (columns × rows)), and 1 without tiles.
  size_t getPageCount() const;
  size_t getColumns() const { return columns_; }
  size_t getRows() const { return rows_; }
  size_t getPage() const { return page_; }

  void setItemCount(size_t count);
  void setPage(size_t page);
  void setTableLayout(size_t rows, size_t columns);

  /// "#Columns", "#Rows" and "Page" in the group "TileView" of the record's current group.
  void saveState(tavri::ms::MetaInformation& info);
  /// Reads them back; missing, malformed or zero values give 1, so no grid is ever empty.
  void restoreState(tavri::ms::MetaInformation& info);

Q_SIGNALS:
  void pageChanged(size_t);
  void tableLayoutChanged(size_t col, size_t row);
  void fitToScreen();
  void maxPageChanged(size_t mp);
  void valuesChanged(size_t col, size_t row, size_t p);

public Q_SLOTS:
  void on_columnSpinBox_valueChanged(int value);
  void on_rowSpinBox_valueChanged(int value);
  void on_pageSpinBox_valueChanged(int value);

protected:
  QWidget* createWidget(QWidget* parent) override;

private:
  void updatePageCount();
  void emitTableLayout();

  size_t itemCount_ = 0;
  size_t rows_ = 2;
  size_t columns_ = 2;
  size_t page_ = 1;
};
