#pragma once

#include <QList>
#include <QSettings>

#include "Storage/Attributes/GlobalAttribute.h"

/// The user's global attribute definitions, kept under "GlobalAttributes" in the settings store.
/// The "GlobalAttribute" meta type must be registered with its stream operators first.
class GlobalAttributeSettings {
public:
  GlobalAttributeSettings();

  /// Empty when the key is absent; elements that are no definition read as default ones.
  QList<GlobalAttribute> read() const;
  /// An empty list leaves no definition.
  void write(const QList<GlobalAttribute>& attributes);

private:
  QSettings settings_;
};
