#pragma once

#include <cstdint>
#include <string>

namespace tavri::test {

/// Adds the regions r<from> … r<from + count - 1> below the project's root, flushing after every
/// `every` of them, in a child process that is killed right before that write of the change
/// (writes counted from the opening's end; 0, or more than the change makes: it ends and closes
/// the project). Answers the number of writes the change made.
std::uint64_t addRegionsAndKill(const std::string& fileName, int from, int count, int every, std::uint64_t killAt);

/// The regions below the root as the storage opens the project ("6 regions"), or the text of its
/// refusal; in a child process, where a crash shows as "ended with <code>".
std::string regionsOrRefusal(const std::string& fileName);

}  // namespace tavri::test
