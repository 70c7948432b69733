#pragma once

/// The 256 entries of the viridis colour map, red, green and blue as fractions.
extern const double viridisTable[256][3];
