#include "Storage/Attributes/ViewAttributeSync.h"

ViewAttributeSync::ViewAttributeSync(QObject* parent) : QObject(parent) {}

ViewAttributeSync::~ViewAttributeSync() = default;

void ViewAttributeSync::setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage) { storage_ = storage; }

void ViewAttributeSync::saveVisualOrder() {}

void ViewAttributeSync::clear() { storage_.reset(); }
