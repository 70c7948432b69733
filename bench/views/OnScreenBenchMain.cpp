// The main of the benchmarks that draw on the X server as the program does (the views and the
// result plots; run them under scripts/with-display.sh), with VTK's surface format set before the
// application exists, the program's glyph cache for VTK's text and a home of their own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <QVTKOpenGLNativeWidget.h>

#include "src/VtkExtensions/FreeTypeGlyphCache.h"

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    qputenv(name, (home.path() + "/" + name).toUtf8());
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication application(argc, argv);
  FreeTypeGlyphCache::prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
