#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QEvent;
class QFormLayout;
class QLayout;
class QLayoutItem;
class QWidget;

/// Keeps a form layout free of the rows whose widgets are all hidden. Qt 5's form layout keeps
/// the spacing of such a row, so every hidden row left a gap; here a row leaves the form when all
/// its widgets are hidden and comes back at its place when one of them is shown again, so callers
/// go on hiding and showing widgets. Lives as a child of the form's widget.
class CompactFormRows : public QObject {
  Q_OBJECT

public:
  explicit CompactFormRows(QFormLayout* form);
  ~CompactFormRows() override;

  /// Takes out the rows that are hidden now and puts back those that are shown again.
  void update();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // A row out of the form, named by `key`: its label, or its field without one.
  struct Out {
    QObject* key = nullptr;
    QPointer<QWidget> label;
    QPointer<QWidget> field;
    QLayout* fieldLayout = nullptr;
    bool spanning = false;
  };

  QObject* keyOfRow(int row) const;
  int rowOf(QObject* key) const;
  void learnOrder();
  int placeOf(QObject* key) const;
  bool isOut(const Out& row) const;

  // Gone first when the form's widget is destroyed.
  QPointer<QFormLayout> form_;
  std::vector<Out> out_;
  // Every row the form has held, top down: where a row that is out comes back.
  std::vector<QPointer<QObject>> order_;
  bool updating_ = false;
};
