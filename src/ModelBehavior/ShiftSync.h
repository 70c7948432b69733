#pragma once

#include <QObject>

#include "tavri/ms/Spot.h"  // the spot of a slot

class TavriLabModel;

/// Shows the spectrum of the active spot while Shift is held or Caps Lock is on: in the current
/// spectrum, or with Alt also held in a new spectrum of the list.
class ShiftSync : public QObject {
  Q_OBJECT

public:
  ShiftSync(TavriLabModel* model, QObject* parent);
  ~ShiftSync() override;

private Q_SLOTS:
  void onActiveSpotChanged(tavri::ms::Spot s);

private:
  TavriLabModel* model_;
};
