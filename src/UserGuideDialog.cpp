/*
 * Fills the form's browser with the guide's Markdown; setupUi() comes first because it creates
 * that browser.
 */
#include "src/UserGuideDialog.h"

#include <QTextBrowser>

#include "Common/WindowFlags.h"
#include "ui_UserGuideDialog.h"

UserGuideDialog::UserGuideDialog(const QString& markdown, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::UserGuideDialog>()) {
  ui_->setupUi(this);
  ui_->guideBrowser->setMarkdown(markdown);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

// Defined here, where the form's type is complete, as unique_ptr needs for deleting it.
UserGuideDialog::~UserGuideDialog() = default;
