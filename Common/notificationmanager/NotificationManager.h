#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <list>
#include <map>

class QAction;
class NotificationCenter;
class NotificationWidget;

/// Posts short messages to every registered notification area at once and removes them by id.
/// Switched off, it posts nothing (posts return 0) and removes nothing.
class NotificationManager : public QObject {
  Q_OBJECT

public:
  static NotificationManager& instance();

  NotificationManager();
  ~NotificationManager() override;

  std::size_t postMessage(const QString& text, QAction* action, int seconds, const QString& color);
  std::size_t postInfo(const QString& text, int seconds);
  std::size_t postWarning(const QString& text, int seconds);
  std::size_t postWarningWithAction(const QString& text, QAction* action, int seconds);
  void removeMessage(std::size_t id);
  void clearAll();
  void setDisabled(bool disabled);
  void registerCenter(NotificationCenter* center);

private Q_SLOTS:
  void onNotificationCenterDestroyed(QObject* obj);
  void onMessageRemoved(std::size_t mId);

private:
  struct Entry {
    NotificationCenter* center;
    std::map<std::size_t, NotificationWidget*> widgetOfId;
    std::map<std::size_t, std::size_t> idOfWidget;
  };

  std::size_t nextId_ = 0;
  std::list<Entry> entries_;
  bool disabled_ = false;
};
