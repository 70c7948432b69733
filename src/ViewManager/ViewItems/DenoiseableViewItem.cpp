#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"

DenoiseableViewItem::~DenoiseableViewItem() = default;

QStringList DenoiseableViewItem::getDenoisingNames() {
  return {"No Denoising", "Weak Denoising", "Medium Denoising", "Strong Denoising", "Very Strong Denoising"};
}

void DenoiseableViewItem::setDenoising(const QString& name) {
  // Index 1 of the names is kernel 3, each further level two more.
  const int level = getDenoisingNames().indexOf(name);
  const int size = level > 0 ? 2 * level + 1 : 1;
  if (size == kernelSize_) return;
  kernelSize_ = size;
  onDenoisingChanged();
}
