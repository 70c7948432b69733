/*
 * Fans each message out to the registered notification centers and remembers, per center, which
 * box shows which id. Posting fills two maps that mirror each other: id to widget for removal by
 * id, and widget address to id for the center's removedMessage signal, which carries only the
 * address. That signal leads back here and erases both entries, so a removal goes out through the
 * center and returns as cleanup.
 */
#include "Common/notificationmanager/NotificationManager.h"

#include "Common/notificationcenter/NotificationCenter.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger notificationManagerLog("NotificationManager");
const char* const NotificationManagerInfoColor = "#ecf9fc";
const char* const NotificationManagerWarningColor = "#fcaeb5";

}  // namespace

NotificationManager& NotificationManager::instance() {
  static NotificationManager manager;
  return manager;
}

NotificationManager::NotificationManager() = default;

NotificationManager::~NotificationManager() = default;

// One id covers the boxes in all centers, and it advances even when none is registered. A center
// registered later does not get earlier messages.
std::size_t NotificationManager::postMessage(const QString& text, QAction* action, int seconds,
                                             const QString& color) {
  if (disabled_) return 0;
  for (auto& entry : entries_) {
    NotificationWidget* widget = entry.center->addNotification(text, action, seconds, color);
    entry.widgetOfId[nextId_] = widget;
    entry.idOfWidget[reinterpret_cast<std::size_t>(widget)] = nextId_;
  }
  return nextId_++;
}

std::size_t NotificationManager::postInfo(const QString& text, int seconds) {
  return postMessage(text, nullptr, seconds, NotificationManagerInfoColor);
}

std::size_t NotificationManager::postWarning(const QString& text, int seconds) {
  return postWarningWithAction(text, nullptr, seconds);
}

// Logs before posting, so the warning is logged even while posting is disabled.
std::size_t NotificationManager::postWarningWithAction(const QString& text, QAction* action, int seconds) {
  notificationManagerLog.warning() << text.toStdString();
  return postMessage(text, action, seconds, NotificationManagerWarningColor);
}

void NotificationManager::removeMessage(std::size_t id) {
  if (disabled_) return;
  // Deleting a widget comes back through onMessageRemoved: take the widgets first.
  std::list<std::pair<NotificationCenter*, NotificationWidget*>> doomed;
  for (auto& entry : entries_) {
    const auto found = entry.widgetOfId.find(id);
    if (found != entry.widgetOfId.end()) doomed.emplace_back(entry.center, found->second);
  }
  for (const auto& [center, widget] : doomed) center->removeNotification(widget);
}

void NotificationManager::clearAll() {
  if (disabled_) return;
  for (auto& entry : entries_) entry.center->clear();
}

void NotificationManager::setDisabled(bool disabled) {
  disabled_ = disabled;
  if (disabled) {
    for (auto& entry : entries_) entry.center->clear();
  }
}

void NotificationManager::registerCenter(NotificationCenter* center) {
  if (!center) return;
  connect(center, &QObject::destroyed, this, &NotificationManager::onNotificationCenterDestroyed);
  connect(center, &NotificationCenter::removedMessage, this, &NotificationManager::onMessageRemoved);
  entries_.push_back({center, {}, {}});
}

// The signal comes from the QObject destructor, when the NotificationCenter part is already gone:
// obj serves only for comparing addresses.
void NotificationManager::onNotificationCenterDestroyed(QObject* obj) {
  entries_.remove_if([obj](const Entry& entry) { return static_cast<QObject*>(entry.center) == obj; });
}

void NotificationManager::onMessageRemoved(std::size_t mId) {
  if (disabled_) return;
  for (auto& entry : entries_) {
    // sender() is null outside a signal delivery, so a direct call would match no entry.
    if (static_cast<QObject*>(entry.center) != sender()) continue;
    const auto found = entry.idOfWidget.find(mId);
    if (found == entry.idOfWidget.end()) continue;
    // found->second holds the id, so this map must be cleaned before found is erased.
    entry.widgetOfId.erase(found->second);
    entry.idOfWidget.erase(found);
  }
}
