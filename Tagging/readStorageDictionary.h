#pragma once

#include <memory>

class QWidget;
class StorageDictionary;

namespace tavri::ms {
class IStorage;
}

/// The project's tag dictionary for one use. When the stored dictionary cannot be read, a box
/// says so and the result is an empty dictionary bound to no project, so that saving it never
/// writes over the stored text.
std::shared_ptr<StorageDictionary> readStorageDictionary(std::shared_ptr<tavri::ms::IStorage> storage,
                                                         QWidget* parent);
