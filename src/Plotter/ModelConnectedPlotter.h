#pragma once

#include <QWidget>

class TavriLabModel;

/// The main spectrum plot. For now an empty pane: the plot arrives with the spectrum plotter.
class ModelConnectedPlotter : public QWidget {
  Q_OBJECT

public:
  explicit ModelConnectedPlotter(QWidget* parent = nullptr);
  ~ModelConnectedPlotter() override;

  /// Follows the model's spectra, regions, m/z images and plot settings.
  void setModel(TavriLabModel* model);
};
