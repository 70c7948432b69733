#include "src/Plotter/ModelConnectedPlotter.h"

ModelConnectedPlotter::ModelConnectedPlotter(QWidget* parent) : QWidget(parent) {}

ModelConnectedPlotter::~ModelConnectedPlotter() = default;

void ModelConnectedPlotter::setModel(TavriLabModel*) {}
