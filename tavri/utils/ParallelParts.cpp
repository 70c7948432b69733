#include "tavri/utils/ParallelParts.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tavri::utils {

std::size_t partCountFor(std::size_t count, std::size_t partSize, std::size_t maxParts) {
  const std::size_t parts = partSize == 0 ? maxParts : count / partSize;
  return std::max<std::size_t>(1, std::min(parts, maxParts));
}

void forEachPart(std::size_t count, std::size_t parts, std::size_t alignment,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work) {
  parts = std::max<std::size_t>(parts, 1);
  alignment = std::max<std::size_t>(alignment, 1);
  // The share rounded up to the alignment: only the last part may hold fewer values.
  std::size_t share = (count + parts - 1) / parts;
  share = (share + alignment - 1) / alignment * alignment;
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](std::size_t part) {
    const std::size_t begin = std::min(count, part * share);
    const std::size_t end = part + 1 == parts ? count : std::min(count, begin + share);
    try {
      work(part, begin, end);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(parts - 1);
  std::size_t started = 1;
  for (; started < parts; ++started) {
    try {
      helpers.emplace_back(run, started);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: this one runs the rest
    }
  }
  run(0);
  for (std::size_t part = started; part < parts; ++part) run(part);
  for (auto& helper : helpers) helper.join();
  for (const auto& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace tavri::utils
