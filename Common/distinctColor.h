#pragma once

#include <QColor>

#include <vector>

/// A fully saturated, bright colour whose hue lies at least 30 degrees from the hue of every
/// coloured one of the taken colours (greys, near-blacks and invalid colours take no hue); red
/// when nothing is taken. When every candidate is that close, the one farthest from its
/// nearest taken hue.
QColor distinctColor(const std::vector<QColor>& taken);
