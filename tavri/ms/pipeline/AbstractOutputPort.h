#pragma once

namespace tavri::ms::pipeline {

/// The untyped side of an output port.
class AbstractOutputPort {
public:
  virtual ~AbstractOutputPort() = default;
  /// True once the port has pushed a value.
  virtual bool isClosed() const = 0;
};

}  // namespace tavri::ms::pipeline
