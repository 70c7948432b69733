#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavri {
class Callback;
}  // namespace tavri

namespace tavri::ms::pipeline {
class AbstractInputPort;
}  // namespace tavri::ms::pipeline

namespace tavri::ms::pipeline {

/// A processing step with typed input and output ports. It runs once its mandatory inputs hold
/// values, the items it depends on have run and its own test agrees; running consumes the
/// values of its registered inputs.
class PipelineItem {
public:
  PipelineItem() = default;
  virtual ~PipelineItem() = default;
  PipelineItem(const PipelineItem&) = delete;
  PipelineItem& operator=(const PipelineItem&) = delete;

  /// The item's work: reads its inputs, pushes its results, ends with the finished report.
  virtual void execute(Callback& callback) = 0;
  /// Readiness beyond the registered inputs.
  virtual bool isExecutable() const { return true; }

  /// Enters an input into the readiness check (mandatory 1) and the reset after a run; a port
  /// registered before keeps its first entry. The name is what the error report shows.
  void registerInput(AbstractInputPort& port, int mandatory, const std::string& name);
  /// An item that must have run before this one.
  void addPrerequisite(PipelineItem& item);

  /// False, with the error "Mandatory port "<name>" is empty" for the first empty mandatory
  /// input (unnamed ports by their type), when an input is missing; false without a report
  /// while a prerequisite has not run; otherwise isExecutable.
  bool canExecute(Callback& callback) const;
  /// When the item can execute: executes it, empties its registered inputs and marks it run.
  /// Exceptions of execute pass through; the inputs then stay and the item counts as not run.
  void run(Callback& callback);
  bool hasExecuted() const { return executed_; }

private:
  // Ordered by address: within an item, the order in which its ports are declared.
  std::map<AbstractInputPort*, std::pair<int, std::string>> inputs_;
  bool executed_ = false;
  std::vector<PipelineItem*> prerequisites_;
};

}  // namespace tavri::ms::pipeline
