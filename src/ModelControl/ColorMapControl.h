#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ColorMapModel;
class QComboBox;
class QTreeWidget;

/// Chooses the colour map of one image layer; the combo box shows the chosen map's preview strip,
/// its pop-up the previews with their names.
class ColorMapControl : public QWidget {
  Q_OBJECT

public:
  explicit ColorMapControl(QWidget* parent = nullptr);
  ~ColorMapControl() override;

  void setModel(ColorMapModel* model);

public Q_SLOTS:
  void onModelColorMapChanged(QString name);
  void onModelManualColorsChanged();
  void on_comboBox_currentIndexChanged(int index);

private:
  QComboBox* comboBox_ = nullptr;
  QTreeWidget* view_ = nullptr;
  QPointer<ColorMapModel> model_;
};
