#pragma once

#include <QColor>
#include <QIcon>

class QAbstractButton;

/// A width × height icon filled with the colour (the height comes first).
QIcon createColorIcon(int height, int width, const QColor& color);
/// A 16 × 16 icon of the colour with an outline, on the button.
void setButtonColorIcon(const QColor& color, QAbstractButton* button);
/// The colour darkened by a factor in [0, 1]; other factors leave it as it is.
QColor scaleColorBrightness(const QColor& color, double factor);
