/*
 * Converts the attribute list to and from one variant list held under a single settings key, so
 * each write replaces everything stored before.
 */
#include "Storage/Attributes/GlobalAttributeSettings.h"

#include <QVariant>

namespace {
const char* const GlobalAttributeSettingsKey = "GlobalAttributes";
}  // namespace

GlobalAttributeSettings::GlobalAttributeSettings() = default;

QList<GlobalAttribute> GlobalAttributeSettings::read() const {
  QList<GlobalAttribute> attributes;
  for (const QVariant& element : settings_.value(GlobalAttributeSettingsKey).toList()) {
    // An element that cannot be converted still yields an entry, so the positions of the others
    // stay the same.
    attributes.append(element.canConvert<GlobalAttribute>() ? element.value<GlobalAttribute>() : GlobalAttribute());
  }
  return attributes;
}

void GlobalAttributeSettings::write(const QList<GlobalAttribute>& attributes) {
  QVariantList list;
  for (const GlobalAttribute& attribute : attributes) list.append(QVariant::fromValue(attribute));
  settings_.setValue(GlobalAttributeSettingsKey, list);
}
