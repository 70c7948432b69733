#pragma once

namespace tavri::platform {

/// Exclusive lock over the whole file of an open descriptor. The lock belongs to the open
/// file description, so a second open of the same file, in this process or another, cannot
/// take it. Returns 0 or the error number (EAGAIN when another holder has it).
int lockWholeFile(int fd);
void unlockWholeFile(int fd);

}  // namespace tavri::platform
