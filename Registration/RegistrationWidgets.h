#pragma once

#include <QString>

#include <utility>
#include <vector>

/// The blend modes offered for comparing two images: the name shown and the painter's
/// composition mode, Multiply first.
std::vector<std::pair<QString, int>> getCompositionModes();
