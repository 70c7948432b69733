#pragma once

#include <functional>
#include <memory>

namespace tavri::ms::pipeline {

/// The connections of one port: hands each value sent to every receiver connected, in the order
/// they were connected. A connection ends with the relay of the port it leads into, so with that
/// port. Values travel untyped here: the typed ports make the connections and cast them back,
/// which keeps the signal machinery out of every header that names a port.
class PortRelay {
public:
  using Receiver = std::function<void(const std::shared_ptr<void>& value)>;

  PortRelay();
  ~PortRelay();
  PortRelay(const PortRelay&) = delete;
  PortRelay& operator=(const PortRelay&) = delete;

  /// Calls the receiver with every value sent here from now on, for as long as `receiverRelay`
  /// lives. A receiver may connect or send further while it is called.
  void connect(const PortRelay& receiverRelay, Receiver receiver);
  /// Calls the living receivers with the value.
  void send(const std::shared_ptr<void>& value) const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::ms::pipeline
