#pragma once

#include <QApplication>

#include <memory>

namespace tavri::bench {

/// An application object for the widgets a benchmark makes, unless one exists: make it before
/// the models and widgets so that it is gone after them.
class BenchApplication {
public:
  BenchApplication() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
  }

private:
  int argc_ = 1;
  char arg0_[8] = "bench";
  char* argv_[2] = {arg0_, nullptr};
  std::unique_ptr<QApplication> application_;
};

}  // namespace tavri::bench
