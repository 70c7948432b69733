#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <vector>

namespace tavri::test {

/// Takes the desktop's part for one URL scheme while it exists: every address the program asks
/// the desktop to open is kept instead of opened.
class DesktopUrlRecorder : public QObject {
  Q_OBJECT

public:
  explicit DesktopUrlRecorder(const QString& scheme);
  ~DesktopUrlRecorder() override;

  std::vector<QString> urls;

public Q_SLOTS:
  void open(const QUrl& url);

private:
  QString scheme_;
};

}  // namespace tavri::test
