/*
 * Tracks a bookmark restore with a flag and ties one progress dialog to the bulk changes that
 * happen while it is set. The begin slots open the dialog through showProgress, and onRestoreEnd
 * closes it for both lists. A null dialog_ means that nothing is shown.
 */
#include "src/ModelBehavior/BookmarkRestoreProgress.h"

#include <QCoreApplication>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"

BookmarkRestoreProgress::BookmarkRestoreProgress(TavriLabModel* model, QObject* parent)
    : QObject(parent), model_(model) {
  if (!model_) return;
  connect(model_, &TavriLabModel::beginBookmarkRestore, this, &BookmarkRestoreProgress::onBeginBookmark);
  connect(model_, &TavriLabModel::bookmarkRestored, this, &BookmarkRestoreProgress::onEndBookmark);
  auto& regions = model_->getRegions();
  connect(&regions, &ModelListBase::beginBulkChangeSignal, this, &BookmarkRestoreProgress::onRestoreRegionModelBegin);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &BookmarkRestoreProgress::onRestoreEnd);
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  connect(&images, &ModelListBase::beginBulkChangeSignal, this,
          &BookmarkRestoreProgress::onRestoreMzImageModelBegin);
  connect(&images, &ModelListBase::endBulkChangeSignal, this, &BookmarkRestoreProgress::onRestoreEnd);
}

BookmarkRestoreProgress::~BookmarkRestoreProgress() {
  // Covers destruction during a bulk change: the dialog has no parent that would delete it.
  delete dialog_;
}

void BookmarkRestoreProgress::onRestoreMzImageModelBegin() {
  showProgress(tr("Restoring Bookmark: Loading m/z images"));
}

void BookmarkRestoreProgress::onRestoreRegionModelBegin() {
  showProgress(tr("Restoring Bookmark: Loading Regions"));
}

void BookmarkRestoreProgress::onBeginBookmark() {
  restoring_ = true;
}

// Lowers the flag and leaves an open dialog alone; closing it is the task of onRestoreEnd.
void BookmarkRestoreProgress::onEndBookmark() {
  restoring_ = false;
}

void BookmarkRestoreProgress::showProgress(const QString& text) {
  if (!restoring_ || dialog_) return;
  dialog_ = new ProgressReportDialog();
  dialog_->disableCancel();
  dialog_->show();
  dialog_->getCallback().status(0, 0, text.toStdString());
  // Lets the dialog paint before the bulk change goes on. User input is held back so that no click
  // acts on half-restored lists.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BookmarkRestoreProgress::onRestoreEnd() {
  // Bulk changes outside a restore also end here, with no dialog to close.
  if (!dialog_) return;
  dialog_->getCallback().finished();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  delete dialog_;
  dialog_ = nullptr;
}
