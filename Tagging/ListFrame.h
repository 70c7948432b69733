#pragma once

class QFrame;
class QHBoxLayout;
class QListWidget;
class QToolButton;
class QWidget;

/// The white, sunken frame of the tagging dialogs: a frameless list above a row with one tool
/// button on the left.
struct ListFrame {
  QFrame* frame;
  QListWidget* list;
  QHBoxLayout* buttonRow;
};

/// Names: the frame, its layout, the list and the button row, as the forms call them.
ListFrame createListFrame(QWidget* parent, const char* styleSheet, const char* const names[4], QToolButton* button);
