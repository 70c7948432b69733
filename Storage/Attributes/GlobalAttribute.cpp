/*
 * Streams an attribute definition field by field and registers those operators with Qt, so that a
 * QVariant holding a definition can be saved.
 */
#include "Storage/Attributes/GlobalAttribute.h"

#include <QDataStream>

#include <cstdint>

GlobalAttribute::GlobalAttribute(const QString& name, const QColor& color, int type)
    : name(name), color(color), type(type) {}

QDataStream& operator<<(QDataStream& stream, const GlobalAttribute& attribute) {
  return stream << attribute.name << attribute.color << static_cast<std::int32_t>(attribute.type);
}

void registerGlobalAttributeType() {
  qRegisterMetaType<GlobalAttribute>("GlobalAttribute");
  qRegisterMetaTypeStreamOperators<GlobalAttribute>("GlobalAttribute");
}

QDataStream& operator>>(QDataStream& stream, GlobalAttribute& attribute) {
  // Read with the width that operator<< writes; another size would shift everything after it in
  // the stream.
  std::int32_t type = 0;
  stream >> attribute.name >> attribute.color >> type;
  attribute.type = type;
  return stream;
}
