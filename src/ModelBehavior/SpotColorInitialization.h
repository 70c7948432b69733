#pragma once

#include <QColor>
#include <QObject>

class TavriLabModel;

/// Gives every new spectrum model of the list its own colour: each hue is the previous one
/// plus the golden ratio's fraction, so neighbours in the list differ strongly.
class SpotColorInitialization : public QObject {
  Q_OBJECT

public:
  SpotColorInitialization(TavriLabModel* model, QObject* parent);
  ~SpotColorInitialization() override;

private Q_SLOTS:
  void onSpectrumModelAdded(int idx);
  void onTavriLabModelDestroyed();

private:
  TavriLabModel* model_;
  QColor color_ = QColor::fromHsvF(1, 1, 1, 1);
};
