#pragma once

#include "src/Model/ModelListBase.h"
#include "tavri/utils/Uuid.h"

/// A model list of one member type.
template <typename T>
class ModelList : public ModelListBase {
public:
  using ModelListBase::ModelListBase;

  /// A new member named by a fresh UUID, without parent; it does not become current.
  T* add() override {
    T* member = createMember(tavri::utils::generateUuid());
    append(member);
    return member;
  }
  /// std::invalid_argument "ModelList index out of bounds" for a bad index.
  T* at(int index) const { return static_cast<T*>(memberAt(index)); }
  T* getCurrentModel() const { return static_cast<T*>(getCurrent()); }

private:
  // Member types whose constructor needs more than name, model and parent specialise this.
  T* createMember(const std::string& name) { return new T(name, getModel(), nullptr); }
};
