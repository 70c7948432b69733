#pragma once

#include "Registration/PositionableItem.h"

/// A pin: the needle tip of its picture is the handle's position.
class PositionHandle : public PositionableItem {
  Q_OBJECT

public:
  explicit PositionHandle(QObject* parent = nullptr);
};
