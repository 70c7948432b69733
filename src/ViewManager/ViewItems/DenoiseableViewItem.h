#pragma once

#include <QString>
#include <QStringList>

/// The denoising choice of an image item: the kernel size of its median filter, 1 for none.
class DenoiseableViewItem {
public:
  virtual ~DenoiseableViewItem();

  static QStringList getDenoisingNames();
  /// Kernel 3, 5, 7 or 9 for the named levels, 1 for any other text; a new size runs the hook.
  void setDenoising(const QString& name);
  int getKernelSize() const { return kernelSize_; }

protected:
  virtual void onDenoisingChanged() = 0;

  int kernelSize_ = 1;
};
