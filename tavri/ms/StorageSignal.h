#pragma once

#include <functional>
#include <memory>
#include <string>

// Named only: a caller that keeps or cuts a connection includes <boost/signals2/connection.hpp>
// (so does one that ignores it: a call returns it by value).
namespace boost::signals2 {
class connection;
}

namespace tavri::ms {

class IStorage;

/// A change signal of the storage: calls every connected slot, in connection order, on the
/// emitting thread. A slot may connect or disconnect slots, and emit, while it is called.
/// Instantiated for the storage's signatures only; its machinery stays out of the headers.
template <typename... Args>
class StorageSignal {
public:
  using Slot = std::function<void(Args...)>;

  StorageSignal();
  ~StorageSignal();
  StorageSignal(const StorageSignal&) = delete;
  StorageSignal& operator=(const StorageSignal&) = delete;

  /// The slot is called until the connection is cut (or the signal goes).
  boost::signals2::connection connect(Slot slot);
  void operator()(Args... args) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

extern template class StorageSignal<const std::string&, const std::string&>;
extern template class StorageSignal<const std::string&, const std::string&, const std::string&, const std::string&>;
extern template class StorageSignal<>;
extern template class StorageSignal<IStorage&>;

}  // namespace tavri::ms
