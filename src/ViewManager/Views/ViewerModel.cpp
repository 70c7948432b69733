/*
 * Constructs the view settings object, which a given parent owns and deletes.
 */
#include "src/ViewManager/Views/ViewerModel.h"

ViewerModel::ViewerModel(QObject* parent) : QObject(parent) {}
