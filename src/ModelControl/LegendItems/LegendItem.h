#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QLayout;
class TransparencyModel;
namespace Ui {
class LegendItem;
}

/// One row of a side-panel list that stands for one image layer: a visibility toggle, a label,
/// a header row for the subclasses' widgets and an edit area that opens with an animation.
class LegendItem : public QWidget {
  Q_OBJECT

public:
  explicit LegendItem(QWidget* parent = nullptr);
  ~LegendItem() override;

  void insertHeaderWidget(int index, QWidget* widget);
  void setEditLayout(QLayout* layout);
  void setLabelText(const QString& text);
  void setRemoveButtonVisible(bool visible);
  void setAlternating(bool alternating);

  bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
  void mouseClicked();

public Q_SLOTS:
  virtual void on_removeButton_clicked();
  virtual void on_visibleButton_toggled(bool checked);
  void setLabelColor(QColor color);
  void onModelVisibleChanged(bool visible);
  void on_editButton_toggled(bool checked);

protected:
  /// The edit area holds the layer's transparency with linear transparency offered.
  void setTransparencyEditLayout(TransparencyModel* model);
  void paintEvent(QPaintEvent* event) override;

private:
  void installFilterRecursively(QWidget* widget);

  std::unique_ptr<Ui::LegendItem> ui_;
  QString normalStyleSheet_;
};
