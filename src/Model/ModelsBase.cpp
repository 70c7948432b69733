/*
 * Stores the name and central model given to each GUI model; update() reports false unless
 * overridden.
 */
#include "src/Model/ModelsBase.h"

ModelsBase::ModelsBase(const std::string& name, TavriLabModel* model, QObject* parent)
    : QObject(parent), name_(name), model_(model) {}

ModelsBase::~ModelsBase() = default;

bool ModelsBase::update() { return false; }
