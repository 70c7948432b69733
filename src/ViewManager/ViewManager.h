#pragma once

#include <QColor>
#include <QWidget>

class TavriLabModel;

/// The tab widget of the spatial views and result plots. For now an empty pane: its views
/// arrive with the spatial views.
class ViewManager : public QWidget {
  Q_OBJECT

public:
  explicit ViewManager(QWidget* parent = nullptr);
  ~ViewManager() override;

  /// Builds the views over the model; with `disableVtk` only the plots that need no VTK view.
  void setup(TavriLabModel* model, bool disableVtk);
  void setBackgroundColors(const QColor& upperColor, const QColor& lowerColor);
  void setRegionLineWidth(double width);
  void setTurnRate(int degrees);

public Q_SLOTS:
  /// Resets the 3-D view after a project was opened.
  void onFileOpened();
};
