#pragma once

#include <cstddef>
#include <functional>

namespace tavri::utils {

/// How many parts count values make: one per partSize values, at least 1 and at most maxParts.
/// It depends on nothing else (not on the machine's cores), so a part's bounds are the same
/// everywhere.
std::size_t partCountFor(std::size_t count, std::size_t partSize, std::size_t maxParts);

/// The parts of a pass that streams count values through memory: one per 2^16 values, at most
/// four. Below two such blocks a pass is not worth a thread, and four threads are as many as the
/// memory keeps busy.
std::size_t streamingPartCount(std::size_t count);

/// Who runs the parts after the first.
enum class PartThreads {
  /// Each on a thread of its own, even when that thread is still busy with an earlier call's part.
  own,
  /// Each on the first of those threads or the caller to be free for it: a part whose thread is
  /// busy or not yet scheduled (a loaded machine) is run by the caller once it is done with its
  /// own, instead of the caller waiting for that thread.
  firstFree,
};

/// Calls work(part, begin, end) for parts consecutive ranges that cover [0, count) in order,
/// every bound between them a multiple of alignment (a range may be empty): part 0 on the
/// calling thread, the other ones on threads kept for the parts of later calls as threads says,
/// or on the calling thread when no thread is to be had or the caller is itself a part's.
/// Returns once every part has; the first part's exception, if any, is thrown then. For passes
/// over large arrays whose parts write nothing the others read: one thread is held back by the
/// memory's latency, not by its bandwidth.
void forEachPart(std::size_t count, std::size_t parts, std::size_t alignment,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work,
                 PartThreads threads = PartThreads::own);

}  // namespace tavri::utils
