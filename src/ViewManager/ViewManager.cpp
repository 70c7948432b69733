#include "src/ViewManager/ViewManager.h"

ViewManager::ViewManager(QWidget* parent) : QWidget(parent) {}

ViewManager::~ViewManager() = default;

void ViewManager::setup(TavriLabModel*, bool) {}

void ViewManager::setBackgroundColors(const QColor&, const QColor&) {}

void ViewManager::setRegionLineWidth(double) {}

void ViewManager::setTurnRate(int) {}

void ViewManager::onFileOpened() {}
