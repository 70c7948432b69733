#pragma once

#include <QString>

#include <memory>
#include <vector>

class AbstractViewItem;
class RegisteredImageViewItem;

/// The stack's visible layers composited onto the first optical image at that image's own
/// pixel size, whatever the view shows, and written as PNG, JPEG or TIFF.
class OverlayScreenshot {
public:
  /// The item manager's list, in its order; kept by reference.
  explicit OverlayScreenshot(const std::vector<std::unique_ptr<AbstractViewItem>>& items);

  /// True when the file was written and reads back. False for an empty name, an ending other
  /// than ".png", ".jpg" or ".tiff" (in any case) and a list without an optical image.
  bool save(const QString& fileName);

private:
  const std::vector<std::unique_ptr<AbstractViewItem>>& items_;
  RegisteredImageViewItem* base_ = nullptr;
};
