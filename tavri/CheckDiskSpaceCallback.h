#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tavri/Callback.h"

namespace tavri {

/// Asks the operation to stop while the free space of a folder's volume is below a minimum.
/// A watcher thread measures the space once per poll interval until the callback is
/// finished, reports an error or is destroyed.
class CheckDiskSpaceCallback : public Callback {
public:
  /// Bytes available on the volume of a folder; may throw when the folder is unreachable.
  using FreeSpaceProvider = std::function<std::uint64_t(const std::string& folder)>;

  /// Watches the path, or its parent folder when the path is not an existing directory.
  CheckDiskSpaceCallback(const std::string& path, std::uint64_t minimumFreeBytes);
  /// The same with another way to measure and another pace (tests, other media).
  CheckDiskSpaceCallback(const std::string& path, std::uint64_t minimumFreeBytes, FreeSpaceProvider provider,
                         std::chrono::milliseconds pollInterval);
  ~CheckDiskSpaceCallback() override;

  bool progress(double percent) override;
  void status(std::uint64_t step, std::uint64_t lastStepIndex, const std::string& text) override;
  void warning(const std::string& text) override;
  void finished() override;
  bool isCancelled() override;

  std::uint64_t getMinimumFreeSpace() const;
  std::uint64_t getLowestFreeSpace() const;
  /// The folder being watched.
  std::string getFolder() const;

protected:
  void onError(const std::string& text) override;

private:
  struct Watcher;
  void stop();

  std::unique_ptr<Watcher> watcher_;
};

}  // namespace tavri
