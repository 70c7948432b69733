#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ComponentAnalysis.h"

namespace tavri::ms {

/// A probabilistic latent semantic analysis. Type name "PLSA".
class PLSA : public ComponentAnalysis {
public:
  PLSA(const std::shared_ptr<IStorage>& storage, const std::string& id);
};

}  // namespace tavri::ms
