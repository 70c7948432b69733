#pragma once

#include <string>

namespace tavri::platform {

/// True when the path leads to the very file open at the descriptor (the same device and inode);
/// false once that file was removed, moved away or replaced by another one at the path, and
/// when either cannot be looked at.
bool isOpenFileAtPath(int fd, const std::string& path);

}  // namespace tavri::platform
