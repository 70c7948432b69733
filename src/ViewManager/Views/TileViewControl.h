#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>

namespace Ui {
class TileViewControl;
}

/// The tile view's paging controls: columns, rows and page as spin boxes, and a button that
/// fits every tile onto one page. It shows what its action reports and forwards the user's
/// edits; showing a value never comes back as an edit.
class TileViewControl : public QWidget {
  Q_OBJECT
public:
  explicit TileViewControl(QWidget* parent = nullptr);
  ~TileViewControl() override;

Q_SIGNALS:
  void columnChanged(int);
  void rowChanged(int);
  void pageChanged(int);
  void fitToScreen();

public Q_SLOTS:
  /// The page box's maximum and its suffix ("/3").
  void setMaxPages(size_t mp);
  void setValues(size_t colCount, size_t rowCount, size_t page);
  void on_columnSpinBox_valueChanged(int value);
  void on_rowSpinBox_valueChanged(int value);
  void on_pageSpinBox_valueChanged(int value);

private:
  std::unique_ptr<Ui::TileViewControl> ui_;
};
