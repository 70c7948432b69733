#include "src/Model/TavriLabModel.h"

TavriLabModel::TavriLabModel(const std::string& name, QObject* parent) : QObject(parent) {
  setObjectName(QString::fromStdString(name));
}

TavriLabModel::~TavriLabModel() = default;
