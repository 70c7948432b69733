#pragma once

#include <memory>
#include <string>

#include "tavri/ms/ComponentAnalysis.h"

namespace tavri::ms {

/// The projection of a support vector machine classifier. Type name "SVM".
class SVMComponentAnalysis : public ComponentAnalysis {
public:
  SVMComponentAnalysis(const std::shared_ptr<IStorage>& storage, const std::string& id);
};

}  // namespace tavri::ms
