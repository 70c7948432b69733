/*
 * Nests the widgets of one list frame, a vertical layout stacking the list over the button row,
 * and returns plain pointers because Qt's parent chain owns the parts under the frame.
 */
#include "Tagging/ListFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

ListFrame createListFrame(QWidget* parent, const char* styleSheet, const char* const names[4], QToolButton* button) {
  ListFrame result{};
  result.frame = new QFrame(parent);
  result.frame->setObjectName(names[0]);
  result.frame->setStyleSheet(styleSheet);
  result.frame->setFrameShape(QFrame::StyledPanel);
  result.frame->setFrameShadow(QFrame::Sunken);
  auto* layout = new QVBoxLayout(result.frame);
  layout->setObjectName(names[1]);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  result.list = new QListWidget(result.frame);
  result.list->setObjectName(names[2]);
  result.list->setFrameShape(QFrame::NoFrame);
  layout->addWidget(result.list);
  result.buttonRow = new QHBoxLayout();
  result.buttonRow->setObjectName(names[3]);
  // The button was made by the caller; from here on it belongs to the frame and is deleted with
  // it.
  button->setParent(result.frame);
  result.buttonRow->addWidget(button);
  // The expanding spacer takes the spare width and so holds the button at the left.
  result.buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  layout->addLayout(result.buttonRow);
  return result;
}
