/*
 * Builds the about box on a dialog supplied by the caller and leaves pointers to the widgets in
 * the form's fields. From top to bottom it stacks the logo beside the name, version and build
 * details, then the read-only agreement, then a footer with the close button. The dialog is the Qt
 * parent of the widgets, so it deletes them and the form object owns nothing. Signals are
 * connected last, because that step searches the finished widget tree by object name.
 */
#include "src/Ui/AboutDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Looks the text up under the context "AboutDialog". When no translation is installed, Qt returns
// the source text itself, so the English strings double as the fallback.
QString aboutDialogFormTr(const char* text) {
  return QCoreApplication::translate("AboutDialog", text);
}

// The whole string serves as the lookup key for its translation. Changing even one character here
// means an existing translation no longer matches and the English text is shown.
const char* const AboutDialogFormAgreement =
    "<html><body><h2>End-User License Agreement</h2>"
    "<p>Tavri Lab is licensed, not sold. You may install and use it for research on as many computers "
    "as your licence names. You may not rent, lend or resell it, nor remove its notices.</p>"
    "<p>The software is provided as it is, without warranty of any kind. It is for research use only "
    "and not for use in diagnostic procedures.</p></body></html>";

// Makes a label whose text can be selected and copied by mouse or keyboard. The link flags also
// let a text with an anchor react to clicks, but the label does not open the address itself; it
// emits linkActivated unless external links are switched on.
QLabel* aboutDialogFormSelectable(QWidget* parent, const char* objectName, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                 Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return label;
}

}  // namespace

namespace Ui {

void AboutDialog::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("AboutDialog"));
  dialog->resize(806, 550);
  dialog->setWindowTitle(aboutDialogFormTr("About"));
  auto* layout = new QVBoxLayout(dialog);

  auto* top = new QHBoxLayout();
  IconLabel = new QLabel(dialog);
  IconLabel->setObjectName(QStringLiteral("IconLabel"));
  IconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  IconLabel->setMaximumSize(150, 150);
  // QIcon::pixmap may return a smaller picture than the 150 by 150 asked for, but not a larger
  // one. Together with the maximum size, this keeps the logo from widening the top row.
  IconLabel->setPixmap(QIcon(QStringLiteral(":/Common/Logo")).pixmap(150, 150));
  IconLabel->setScaledContents(true);
  top->addWidget(IconLabel);

  auto* texts = new QVBoxLayout();
  applicationNameLabel = aboutDialogFormSelectable(dialog, "applicationNameLabel", aboutDialogFormTr("Name"));
  versionLabel = aboutDialogFormSelectable(dialog, "versionLabel", aboutDialogFormTr("Version"));
  texts->addWidget(applicationNameLabel);
  texts->addWidget(versionLabel);
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setContentsMargins(0, 0, 0, 0);
  buildDateLabel = new QLabel(aboutDialogFormTr("Build date"), dialog);
  buildDateLabel->setObjectName(QStringLiteral("buildDateLabel"));
  buildDateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  form->addRow(new QLabel(aboutDialogFormTr("Build Date:"), dialog), buildDateLabel);

  auto* qtRow = new QHBoxLayout();
  qtVersionLabel = new QLabel(aboutDialogFormTr("QT Version Label"), dialog);
  qtVersionLabel->setObjectName(QStringLiteral("qtVersionLabel"));
  qtLicenseButton = new QPushButton(aboutDialogFormTr("More Information"), dialog);
  qtLicenseButton->setObjectName(QStringLiteral("qtLicenseButton"));
  // From here on the push button is dressed up as a hyperlink: no frame, no icon, underlined blue
  // text. It remains a button, so it emits clicked and keeps its keyboard handling.
  qtLicenseButton->setFlat(true);
  qtLicenseButton->setIcon(QIcon());
  // The font and the palette are changed on copies, and nothing shows until each copy is set back
  // on the button. Active and inactive windows use the same blue, while a disabled button turns
  // grey.
  QFont underlined = qtLicenseButton->font();
  underlined.setUnderline(true);
  qtLicenseButton->setFont(underlined);
  QPalette link = qtLicenseButton->palette();
  link.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 255));
  link.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 255));
  link.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
  qtLicenseButton->setPalette(link);
  qtRow->addWidget(qtVersionLabel);
  qtRow->addWidget(qtLicenseButton);
  form->addRow(new QLabel(aboutDialogFormTr("Qt Version:"), dialog), qtRow);

  auto* noticeRow = new QHBoxLayout();
  noticeLabel = new QLabel(aboutDialogFormTr("For research use only. Not for use in diagnostic procedures."), dialog);
  noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
  updateButton = new QPushButton(aboutDialogFormTr("Check for Updates"), dialog);
  updateButton->setObjectName(QStringLiteral("updateButton"));
  noticeRow->addWidget(noticeLabel);
  noticeRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  noticeRow->addWidget(updateButton);
  // Adding the row without a label makes it span both form columns, so the spacer can push the
  // update button to the right edge.
  form->addRow(noticeRow);
  texts->addLayout(form);
  top->addLayout(texts);
  layout->addLayout(top);

  textEdit = new QTextEdit(dialog);
  textEdit->setObjectName(QStringLiteral("textEdit"));
  textEdit->setMinimumSize(400, 200);
  textEdit->setReadOnly(true);
  textEdit->setUndoRedoEnabled(false);
  textEdit->setHtml(aboutDialogFormTr(AboutDialogFormAgreement));
  textEdit->setDocumentTitle(aboutDialogFormTr("License"));
  layout->addWidget(textEdit);

  auto* bottom = new QHBoxLayout();
  bottomNoticeLabel = new QLabel(
      aboutDialogFormTr("Tavri Lab uses open-source software; its licences are listed at "
                        "<a href=\"https://www.tavri.org/opensource/\">www.tavri.org/opensource</a>."),
      dialog);
  bottomNoticeLabel->setObjectName(QStringLiteral("bottomNoticeLabel"));
  // With this set, Qt hands a clicked link to the system's browser, and no slot is needed for it.
  bottomNoticeLabel->setOpenExternalLinks(true);
  // Close carries the reject role, so pressing it emits rejected and ends the dialog through
  // QDialog::reject.
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setCenterButtons(true);
  buttonBox->setLayoutDirection(Qt::RightToLeft);
  bottom->addWidget(bottomNoticeLabel);
  bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  bottom->addWidget(buttonBox);
  layout->addLayout(bottom);

  QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // Matches slots such as on_updateButton_clicked to the children by object name. It must come
  // after the widgets are created and named, and a renamed object loses its slot without a compile
  // error.
  QMetaObject::connectSlotsByName(dialog);
}

}  // namespace Ui
