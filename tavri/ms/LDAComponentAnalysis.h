#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ComponentAnalysis.h"

namespace tavri::ms {

/// The projection of a linear discriminant analysis. Type name "LDA".
class LDAComponentAnalysis : public ComponentAnalysis {
public:
  LDAComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id);
};

}  // namespace tavri::ms
