/*
 * Builds a dialog whose single button closes it, which is how the user moves on. Layout and button
 * have the dialog as parent and are deleted with it.
 */
#include "src/platform/StartDialog.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

StartDialog::StartDialog(const QString& updateFeedUrl, QWidget* parent)
    : QDialog(parent), updateFeedUrl_(updateFeedUrl) {
  setObjectName(QStringLiteral("StartDialog"));
  // Read once, so the application name must be set before this runs.
  setWindowTitle(QCoreApplication::applicationName());
  auto* layout = new QVBoxLayout(this);
  auto* exitButton = new QPushButton(tr("Open Tavri Lab"), this);
  exitButton->setObjectName(QStringLiteral("exitLinkButton"));
  layout->addWidget(exitButton);
  connect(exitButton, &QPushButton::clicked, this, &QDialog::close);
}

StartDialog::~StartDialog() = default;
