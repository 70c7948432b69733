/*
 * Returns a fixed table, built anew on each call, whose modes are held as plain ints, so a caller
 * must cast them back to QPainter::CompositionMode; the names bypass tr() and stay the same in
 * every language.
 */
#include "Registration/RegistrationWidgets.h"

#include <QPainter>

std::vector<std::pair<QString, int>> getCompositionModes() {
  return {{"Multiply", QPainter::CompositionMode_Multiply},     {"Difference", QPainter::CompositionMode_Difference},
          {"Exclusion", QPainter::CompositionMode_Exclusion},   {"Plus", QPainter::CompositionMode_Plus},
          {"Screen", QPainter::CompositionMode_Screen},         {"Overlay", QPainter::CompositionMode_Overlay},
          {"Darken", QPainter::CompositionMode_Darken},         {"Lighten", QPainter::CompositionMode_Lighten},
          {"ColorDodge", QPainter::CompositionMode_ColorDodge}, {"ColorBurn", QPainter::CompositionMode_ColorBurn},
          {"HardLight", QPainter::CompositionMode_HardLight},   {"SoftLight", QPainter::CompositionMode_SoftLight}};
}
