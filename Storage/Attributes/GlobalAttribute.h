#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

class QDataStream;

/// A region attribute the user keeps for every project: its name, colour and value type
/// (the numbers of `tavri::ms::AttributeRegionValueType`).
struct GlobalAttribute {
  GlobalAttribute() = default;
  GlobalAttribute(const QString& name, const QColor& color, int type);

  QString name;
  QColor color = QColor(0, 0, 0);
  int type = 0;
};

/// Name, colour, value type (32-bit), in this order: the form kept in the settings store.
QDataStream& operator<<(QDataStream& stream, const GlobalAttribute& attribute);
QDataStream& operator>>(QDataStream& stream, GlobalAttribute& attribute);

Q_DECLARE_METATYPE(GlobalAttribute)

/// Makes "GlobalAttribute" known with its stream operators, so that lists of definitions can
/// be kept in the settings store; safe to call often.
void registerGlobalAttributeType();
