/*
 * Sends untyped shared pointers through a Boost.Signals2 signal whose connections expire with the
 * relay they lead into.
 */
#include "tavri/ms/pipeline/PortRelay.h"

#include <boost/signals2/signal.hpp>

#include <utility>

namespace tavri::ms::pipeline {

struct PortRelay::Impl {
  using Signal = boost::signals2::signal<void(const std::shared_ptr<void>&)>;
  Signal signal;
  // Stands for the owning port's life: connections into the port track it.
  std::shared_ptr<int> life = std::make_shared<int>(0);
};

PortRelay::PortRelay() : impl_(std::make_unique<Impl>()) {}

PortRelay::~PortRelay() = default;

void PortRelay::connect(const PortRelay& receiverRelay, Receiver receiver) {
  // The slot holds the token weakly, so it lapses once the receiving relay is destroyed and needs
  // no explicit disconnect.
  impl_->signal.connect(Impl::Signal::slot_type(std::move(receiver)).track_foreign(receiverRelay.impl_->life));
}

void PortRelay::send(const std::shared_ptr<void>& value) const {
  impl_->signal(value);
}

}  // namespace tavri::ms::pipeline
