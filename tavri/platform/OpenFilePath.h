#pragma once

#include <optional>
#include <string>

namespace tavri::platform {

/// Final path of the file an open descriptor refers to; empty when it cannot be told.
std::optional<std::string> getOpenFilePath(int fd);

}  // namespace tavri::platform
