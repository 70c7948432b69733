#pragma once

/// The process-wide cache of data the views compute from spot lists and registrations. Holds
/// nothing yet: the views that fill it arrive with the spatial views.
class ViewDataCache {
public:
  static ViewDataCache& instance();
  /// Removes every entry.
  void clear();

private:
  ViewDataCache() = default;
};
