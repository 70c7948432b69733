// The application's style sheet: Qt takes all of it without a parse complaint.
#include <QComboBox>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "Common/Stylesheet.h"

namespace {

QStringList stylesheetWarnings;

// Qt takes a plain function pointer as message handler, which cannot capture anything, so the
// messages go to a list at file level that the test clears first.
void stylesheetCollectWarning(QtMsgType, const QMessageLogContext&, const QString& message) {
  stylesheetWarnings << message;
}

TEST(Stylesheet, ParsesWhole) {
  const QString text = tavrilab::Stylesheet().getStylesheet();
  EXPECT_EQ(text.count('{'), 33);
  EXPECT_EQ(text.count('}'), 33);

  stylesheetWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(stylesheetCollectWarning);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* legendRow = new QWidget;
  legendRow->setProperty("legendItem", true);
  layout->addWidget(legendRow);
  layout->addWidget(new QComboBox);
  layout->addWidget(new QToolButton);
  layout->addWidget(new QScrollBar);
  window.setStyleSheet(text);
  window.show();
  // Polishing applies the sheet to each child now. It has to happen before the previous handler is
  // put back, or a complaint would miss the list.
  for (QWidget* child : window.findChildren<QWidget*>()) child->ensurePolished();
  qInstallMessageHandler(previous);

  // Only messages containing "parse" fail the test; any others appear just in the failure text.
  EXPECT_TRUE(stylesheetWarnings.filter("parse").isEmpty())
      << stylesheetWarnings.join("\n").toStdString();
}

}  // namespace
