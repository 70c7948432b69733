/*
 * Builds a plain QTreeView on the given parent and adds no behaviour.
 */
#include "Common/EventInjectableTreeView.h"

EventInjectableTreeView::EventInjectableTreeView(QWidget* parent) : QTreeView(parent) {}
