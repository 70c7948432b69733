/*
 * Hands out one shared instance, created on the first call.
 */
#include "src/ViewManager/ViewDataCache.h"

ViewDataCache& ViewDataCache::instance() {
  static ViewDataCache cache;
  return cache;
}

void ViewDataCache::clear() {}
