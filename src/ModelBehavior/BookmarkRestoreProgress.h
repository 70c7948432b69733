#pragma once

#include <QObject>
#include <QString>

class ProgressReportDialog;
class TavriLabModel;

/// Shows a progress dialog while a bookmark restore refills the region list or the m/z image
/// list: for each bulk change of one of these lists during a restore. Outside a restore, bulk
/// changes show nothing.
class BookmarkRestoreProgress : public QObject {
  Q_OBJECT

public:
  /// Without a model it connects nothing.
  BookmarkRestoreProgress(TavriLabModel* model, QObject* parent);
  ~BookmarkRestoreProgress() override;

private Q_SLOTS:
  void onRestoreMzImageModelBegin();
  void onRestoreRegionModelBegin();
  void onBeginBookmark();
  void onEndBookmark();
  void onRestoreEnd();

private:
  /// Only during a restore and while no dialog is shown: a second text does not replace the first.
  void showProgress(const QString& text);

  TavriLabModel* model_;
  ProgressReportDialog* dialog_ = nullptr;
  bool restoring_ = false;
};
