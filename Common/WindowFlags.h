#pragma once

#include <Qt>

/// Dialog flags without the title bar's context-help button.
Qt::WindowFlags withoutContextHelpButton(Qt::WindowFlags flags);
/// Dialog flags without close and context-help buttons: the dialog cannot be closed from its title bar.
Qt::WindowFlags withoutCloseAndHelpButtons(Qt::WindowFlags flags);
