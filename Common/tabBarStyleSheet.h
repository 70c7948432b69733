#pragma once

// The flat tabs of the view area and the side panel: white until chosen or hovered, then the
// pane's grey, joined to the pane below.
inline constexpr const char* kTabBarStyleSheet =
    "QTabBar::tab { background: #FFFFFF; border: 1px solid grey; min-width: 8ex; padding: 3px 9px 3px 9px; }"
    "QTabBar::tab:selected, QTabBar::tab:hover { background: #F0F0F0; }"
    "QTabBar::tab:selected { border-color: grey; border-bottom-color: #F0F0F0; }"
    "QTabBar::tab:!selected { margin-top: 2px; }";
