#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ComponentAnalysis.h"

namespace tavri::ms {

/// A non-negative matrix factorisation. Type name "NMF".
class NMF : public ComponentAnalysis {
public:
  NMF(const std::shared_ptr<IStorage>& storage, const std::string& id);
};

}  // namespace tavri::ms
