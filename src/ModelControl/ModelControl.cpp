#include "src/ModelControl/ModelControl.h"

ModelControl::ModelControl(QWidget* parent) : QWidget(parent) {}

ModelControl::~ModelControl() = default;

void ModelControl::setModel(TavriLabModel*) {}
