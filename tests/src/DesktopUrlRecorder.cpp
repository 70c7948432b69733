/*
 * Registers itself with QDesktopServices as the handler of one URL scheme for its lifetime and
 * lists the addresses it receives.
 */
#include "tests/src/DesktopUrlRecorder.h"

#include <QDesktopServices>

namespace tavri::test {

DesktopUrlRecorder::DesktopUrlRecorder(const QString& scheme) : scheme_(scheme) {
  // Qt calls the slot by this name, so renaming open() means changing the string too.
  QDesktopServices::setUrlHandler(scheme_, this, "open");
}

DesktopUrlRecorder::~DesktopUrlRecorder() {
  QDesktopServices::unsetUrlHandler(scheme_);
}

void DesktopUrlRecorder::open(const QUrl& url) {
  urls.push_back(url.toString());
}

}  // namespace tavri::test
