/*
 * Clears title-bar hints from a flag set; CustomizeWindowHint switches off Qt's default hints, so
 * the cleared buttons stay away.
 */
#include "Common/WindowFlags.h"

Qt::WindowFlags withoutContextHelpButton(Qt::WindowFlags flags) {
  return flags & ~Qt::WindowContextHelpButtonHint;
}

Qt::WindowFlags withoutCloseAndHelpButtons(Qt::WindowFlags flags) {
  return (flags & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint)) | Qt::CustomizeWindowHint;
}
