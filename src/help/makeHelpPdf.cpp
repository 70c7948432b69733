// makeHelpPdf GUIDE.md OUTPUT.pdf: lays out the user guide (Markdown) as the PDF that the Help
// entry opens. Run at build time on Qt's offscreen platform: it needs fonts, not a display.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: makeHelpPdf GUIDE.md OUTPUT.pdf\n");
    return 2;
  }
  QFile guide(QString::fromLocal8Bit(argv[1]));
  if (!guide.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "makeHelpPdf: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setMarkdown(QString::fromUtf8(guide.readAll()));

  QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
  writer.setTitle(QStringLiteral("Tavri Lab user guide"));
  writer.setCreator(QStringLiteral("Tavri Lab"));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  // print() lays the text out on the writer's pages and numbers them.
  document.print(&writer);
  if (!QFile::exists(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "makeHelpPdf: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
