#include "tavri/ms/StorageSignal.h"

#include <boost/signals2/signal.hpp>

#include <utility>

namespace tavri::ms {

template <typename... Args>
struct StorageSignal<Args...>::Impl {
  boost::signals2::signal<void(Args...)> signal;
};

template <typename... Args>
StorageSignal<Args...>::StorageSignal() : impl_(std::make_unique<Impl>()) {}

template <typename... Args>
StorageSignal<Args...>::~StorageSignal() = default;

template <typename... Args>
boost::signals2::connection StorageSignal<Args...>::connect(Slot slot) {
  return impl_->signal.connect(std::move(slot));
}

template <typename... Args>
void StorageSignal<Args...>::operator()(Args... args) const {
  impl_->signal(std::forward<Args>(args)...);
}

template class StorageSignal<const std::string&, const std::string&>;
template class StorageSignal<const std::string&, const std::string&, const std::string&, const std::string&>;
template class StorageSignal<>;
template class StorageSignal<IStorage&>;

}  // namespace tavri::ms
