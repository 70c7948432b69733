/*
 * Forwards path calls to a QPainterPath; QPointF widens the float y.
 */
#include "Plotter/QtPath.h"

void QtPath::moveTo(double x, float y) { path_.moveTo(QPointF(x, y)); }

void QtPath::lineTo(double x, float y) { path_.lineTo(QPointF(x, y)); }

int QtPath::elementCount() const { return path_.elementCount(); }
