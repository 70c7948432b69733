#include "src/Modules/ModuleBase.h"

#include "Common/WindowFlags.h"

ModuleBase::ModuleBase(const QString& name, TavriLabModel* model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  setWindowTitle(tr(name.toUtf8().constData()));
}

ModuleBase::~ModuleBase() = default;
