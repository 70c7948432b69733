#pragma once

namespace tavri::ms::reporting {

class Block;

/// Writes a report tree somewhere; the tree stays the caller's and must outlive write.
class Reporter {
public:
  explicit Reporter(const Block& root) : root_(root) {}
  virtual ~Reporter() = default;
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  virtual void write() = 0;

protected:
  const Block& root_;
};

}  // namespace tavri::ms::reporting
