#pragma once

namespace tavri::ms::pipeline {

/// The untyped side of an input port: whether it holds a value and whether an output feeds it.
/// Connections into a port vanish when the port is destroyed.
class AbstractInputPort {
public:
  virtual ~AbstractInputPort() = default;
  /// True while the port holds a value that is not null.
  virtual bool hasValue() const = 0;
  /// True once an output was connected to it; never cleared.
  virtual bool isConnected() const = 0;
  /// Drops the value; the connection stays.
  virtual void reset() = 0;
};

}  // namespace tavri::ms::pipeline
