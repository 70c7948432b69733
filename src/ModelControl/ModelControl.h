#pragma once

#include <QWidget>

class TavriLabModel;

/// The side panel. For now an empty pane: its sections arrive with the side panels.
class ModelControl : public QWidget {
  Q_OBJECT

public:
  explicit ModelControl(QWidget* parent = nullptr);
  ~ModelControl() override;

  /// Binds the panel and its sections to the model.
  void setModel(TavriLabModel* model);
};
