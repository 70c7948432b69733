/*
 * Decides whether a step is ready and carries it out. run() repeats the canExecute() check itself,
 * so calling it on an item that is not ready leaves the inputs and the executed mark alone.
 */
#include "tavri/ms/pipeline/PipelineItem.h"

#include <algorithm>
#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "tavri/Callback.h"
#include "tavri/ms/pipeline/AbstractInputPort.h"

namespace tavri::ms::pipeline {

void PipelineItem::registerInput(AbstractInputPort& port, int mandatory, const std::string& name) {
  inputs_.emplace(&port, std::make_pair(mandatory, name));
}

void PipelineItem::addPrerequisite(PipelineItem& item) { prerequisites_.push_back(&item); }

bool PipelineItem::canExecute(Callback& callback) const {
  for (const auto& [port, entry] : inputs_) {
    // An input registered with 0 may be empty without holding the item back.
    if (entry.first == 1 && !port->hasValue()) {
      const std::string name = entry.second.empty() ? boost::core::demangle(typeid(*port).name()) : entry.second;
      callback.error("Mandatory port \"" + name + "\" is empty");
      return false;
    }
  }
  if (std::any_of(prerequisites_.begin(), prerequisites_.end(),
                  [](const PipelineItem* item) { return !item->hasExecuted(); })) {
    return false;
  }
  return isExecutable();
}

void PipelineItem::run(Callback& callback) {
  if (!canExecute(callback)) {
    return;
  }
  execute(callback);
  // Reached also when execute() reported its error through the callback only: such an item still
  // counts as run.
  for (const auto& [port, entry] : inputs_) {
    port->reset();
  }
  executed_ = true;
}

}  // namespace tavri::ms::pipeline
