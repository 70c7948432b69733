#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class ColorMapModel;
class QTreeWidget;
namespace Ui {
class ColorMapControl;
}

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
  std::unique_ptr<Ui::ColorMapControl> ui_;
  QTreeWidget* view_ = nullptr;
  QPointer<ColorMapModel> model_;
};
