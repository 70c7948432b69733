#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ComponentAnalysis.h"

namespace tavri::ms {

/// A principal component analysis. Type name "PCA".
class PCA : public ComponentAnalysis {
public:
  PCA(const std::shared_ptr<IStorage>& storage, const std::string& id);
};

}  // namespace tavri::ms
