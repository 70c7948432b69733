/*
 * Saves test pictures to the output folder and scans a pixel column for the first drawn row.
 */
#include "tests/Plotter/PlotTestSupport.h"

#include <QDir>

namespace plottest {

QString savePicture(const QImage& image, const QString& name) {
  const QString folder = QStringLiteral(TAVRI_PLOTTER_TEST_OUTPUT_DIR);
  // QImage::save() does not create folders, so a missing one is made first.
  QDir().mkpath(folder);
  const QString file = folder + "/" + name;
  image.save(file);
  return file;
}

int firstInkRow(const QImage& image, int x, int fromRow, int toRow) {
  // Both end rows belong to the scan.
  for (int y = fromRow; y <= toRow; ++y) {
    if (isInk(image, x, y)) return y;
  }
  return -1;
}

}  // namespace plottest
