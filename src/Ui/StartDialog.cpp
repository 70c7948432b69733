/*
 * Builds the start dialog as one column without gaps: top bar, line, header, second line, then two
 * columns of content. Small helper functions give the repeated buttons, lines and headings a
 * common look, and setupUi places what they return. The right-hand column gets only a heading and
 * a spacer here, and its layout stays reachable through a field so that entries can be added
 * later. No button is tied to accept or reject in this form; what a click does depends on the
 * slots connected by name at the end.
 */
#include "src/Ui/StartDialog.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/IconTheme.h"

namespace {

// Uses "StartDialog" as the translation context and gives back the English text when no
// translation is found.
QString startDialogFormTr(const char* text) {
  return QCoreApplication::translate("StartDialog", text);
}

const char* const StartDialogFormLineStyle = "background-color:#2484c6";
const char* const StartDialogFormHeadingStyle =
    "font: bold 16pt \"Calibri\";\ncolor:#2484c6;\nmargin-left:2px;\nmargin-top:20px;\nmargin-bottom:20px;";
const char* const StartDialogFormActionStyle = "color:#58595B;";

// Both buttons of the top bar come from here and share the same icon, size and colour; they differ
// only in object name and text.
QPushButton* startDialogFormTopButton(QWidget* parent, const char* objectName, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setFlat(true);
  button->setIcon(IconTheme::icon(QStringLiteral(":/Common/Cancel")));
  button->setIconSize(QSize(30, 30));
  button->setLayoutDirection(Qt::RightToLeft);  // the icon right of the text
  QFont font = button->font();
  font.setPointSize(12);
  font.setBold(true);
  button->setFont(font);
  button->setStyleSheet(QStringLiteral("color:#4d4d4d;"));
  return button;
}

// The line gets its colour from the style sheet background and its thickness from the size limit.
// A horizontal line is capped at 2 pixels of height and stays free in width; a vertical one is
// capped in width and stays free in height.
QFrame* startDialogFormLine(QWidget* parent, const char* objectName, QFrame::Shape shape) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(objectName));
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  if (shape == QFrame::HLine) line->setMaximumHeight(2);
  else line->setMaximumWidth(2);
  line->setStyleSheet(QString::fromLatin1(StartDialogFormLineStyle));
  return line;
}

QLabel* startDialogFormHeading(QWidget* parent, const char* objectName, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setStyleSheet(QString::fromLatin1(StartDialogFormHeadingStyle));
  return label;
}

// The style argument replaces the default instead of adding to it. A caller with its own style
// must therefore set the text colour as well, as the update button does with white on blue.
QCommandLinkButton* startDialogFormAction(QWidget* parent, const char* objectName, const QString& text,
                                          const QString& description, const char* icon,
                                          const char* style = StartDialogFormActionStyle) {
  auto* button = new QCommandLinkButton(text, description, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setFont(QFont(QStringLiteral("Segoe UI"), 12));
  button->setIcon(IconTheme::icon(QString::fromLatin1(icon)));
  button->setIconSize(QSize(32, 32));
  button->setStyleSheet(QString::fromLatin1(style));
  return button;
}

}  // namespace

namespace Ui {

void StartDialog::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("StartDialog"));
  dialog->resize(1024, 700);
  // The start height is also the maximum, so the dialog can be made wider than 1024 but not taller
  // than 700.
  dialog->setMaximumHeight(700);
  dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The QDialog selector confines the white background and the border to the dialog itself.
  // Without a selector the rules would be passed on to the child widgets too.
  dialog->setStyleSheet(QStringLiteral("QDialog {background-color:#ffffff; border:1px solid black;}"));
  auto* layout = new QVBoxLayout(dialog);
  // Zero spacing and margins let the lines and the header run from edge to edge and touch each
  // other. The columns further down set their own side margins of 20.
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);

  topBar = new QWidget(dialog);
  topBar->setObjectName(QStringLiteral("topBar"));
  topBar->setMinimumHeight(60);
  auto* topLayout = new QHBoxLayout(topBar);
  // The spacer comes before the buttons and takes the free width, so both sit at the right end of
  // the bar.
  topLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  // Object name and caption differ here: exitLinkButton reads "Open Tavri Lab", while
  // closeLinkButton reads "CLOSE". Check which one is meant before changing a slot.
  exitLinkButton = startDialogFormTopButton(topBar, "exitLinkButton", startDialogFormTr("Open Tavri Lab"));
  closeLinkButton = startDialogFormTopButton(topBar, "closeLinkButton", startDialogFormTr("CLOSE"));
  topLayout->addWidget(exitLinkButton);
  topLayout->addWidget(closeLinkButton);
  layout->addWidget(topBar);

  upperHLine = startDialogFormLine(dialog, "upperHLine", QFrame::HLine);
  layout->addWidget(upperHLine);

  header = new QWidget(dialog);
  header->setObjectName(QStringLiteral("header"));
  header->setMinimumHeight(180);
  // Has the style paint the style sheet background on this plain widget. The selector
  // QWidget#header matches the object name set above, so a rename must change both; it also keeps
  // the picture and borders off the button and label inside.
  header->setAttribute(Qt::WA_StyledBackground, true);
  header->setStyleSheet(QStringLiteral(
      "QWidget#header {\nbackground-image: url(:/Common/Circles);\nbackground-repeat: no-repeat;\n"
      "background-position: right;\nbackground-color: #ecf9fc;\nborder-left: 1px solid black;\n"
      "border-right: 1px solid black;\n}"));
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setSpacing(10);
  headerLayout->setContentsMargins(10, 0, 1, 0);
  tavriLinkButton = new QPushButton(header);
  tavriLinkButton->setObjectName(QStringLiteral("tavriLinkButton"));
  tavriLinkButton->setFlat(true);
  tavriLinkButton->setIcon(QIcon(QStringLiteral(":/Common/LogoWithText")));
  tavriLinkButton->setIconSize(QSize(227, 61));
  tavriLinkButton->setCursor(Qt::PointingHandCursor);
  // The label gets no text in this form and stays empty until setText is called on it.
  welcomeLabel = new QLabel(header);
  welcomeLabel->setObjectName(QStringLiteral("welcomeLabel"));
  welcomeLabel->setFont(QFont(QStringLiteral("Calibri"), 32));
  // A font in a style sheet takes precedence over setFont, so a new size has to be entered here as
  // well as in the line above.
  welcomeLabel->setStyleSheet(QStringLiteral("font: 32pt \"Calibri\";\ncolor:#58595B;"));
  welcomeLabel->setAlignment(Qt::AlignCenter);
  headerLayout->addWidget(tavriLinkButton);
  headerLayout->addWidget(welcomeLabel);
  headerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  layout->addWidget(header);

  lowerHLine = startDialogFormLine(dialog, "lowerHLine", QFrame::HLine);
  layout->addWidget(lowerHLine);

  auto* columns = new QHBoxLayout();
  leftVerticalLayout = new QVBoxLayout();
  leftVerticalLayout->setObjectName(QStringLiteral("leftVerticalLayout"));
  leftVerticalLayout->setContentsMargins(20, 0, 20, 0);
  // The two heading fields are easy to mix up: label_2 is the heading of the left column, label
  // that of the right one.
  label_2 = startDialogFormHeading(dialog, "label_2", startDialogFormTr("Choose an action"));
  openLinkButton = startDialogFormAction(dialog, "openLinkButton", startDialogFormTr("Open"),
                                         startDialogFormTr("Open an exisiting .tvl file"), ":/Menus/Open");
  importLinkButton = startDialogFormAction(dialog, "importLinkButton", startDialogFormTr("New"),
                                           startDialogFormTr("Combine data sets into a new .tvl file"), ":/Menus/New");
  batchImportLinkButton =
      startDialogFormAction(dialog, "batchImportLinkButton", startDialogFormTr("Batch Import"),
                            startDialogFormTr("Convert several data sets into individual .tvl files"), ":/Menus/New");
  resourceLinkButton =
      startDialogFormAction(dialog, "resourceLinkButton", startDialogFormTr("Resource Center"),
                            startDialogFormTr("Browse tutorials, videos and example files"), ":/Menus/ResourceCenter");
  resourceLinkButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  helpLinkButton = startDialogFormAction(dialog, "helpLinkButton", startDialogFormTr("Help"),
                                         startDialogFormTr("Read the manual"), ":/Menus/Help");
  // The caption already speaks of a running search, but nothing in this form starts one; it is
  // simply the initial text.
  updateLinkButton = startDialogFormAction(
      dialog, "updateLinkButton", startDialogFormTr("Fetching updates"), startDialogFormTr("Searching for a new version"),
      ":/Menus/About", "background-color: #2484c6; color: #ffffff; border: 1px solid #eeeeee;");
  leftVerticalLayout->addWidget(label_2);
  // The order of this list is the order on screen. The Tab key follows the order of creation
  // instead, so to move an entry, move its creation above as well.
  for (QWidget* button : {static_cast<QWidget*>(openLinkButton), static_cast<QWidget*>(importLinkButton),
                          static_cast<QWidget*>(batchImportLinkButton), static_cast<QWidget*>(resourceLinkButton),
                          static_cast<QWidget*>(helpLinkButton), static_cast<QWidget*>(updateLinkButton)}) {
    leftVerticalLayout->addWidget(button);
  }
  // Takes up the height left below the six buttons, so they stay together under the heading.
  leftVerticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  vLine = startDialogFormLine(dialog, "vLine", QFrame::VLine);

  rightVerticalLayout = new QVBoxLayout();
  rightVerticalLayout->setObjectName(QStringLiteral("rightVerticalLayout"));
  rightVerticalLayout->setContentsMargins(20, 0, 20, 0);
  label = startDialogFormHeading(dialog, "label", startDialogFormTr("Recently opened data sets"));
  rightVerticalLayout->addWidget(label);
  // The heading has index 0 in this layout and the spacer index 1. A widget meant to appear
  // directly under the heading has to be inserted at index 1; one that is simply appended lands
  // below the spacer, at the bottom.
  rightVerticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  columns->addLayout(leftVerticalLayout);
  columns->addWidget(vLine);
  columns->addLayout(rightVerticalLayout);
  layout->addLayout(columns);

  // Searches all descendants of the dialog, including those inside the top bar and the header, and
  // connects slots such as on_openLinkButton_clicked. Object names therefore have to be set and
  // unique by this point.
  QMetaObject::connectSlotsByName(dialog);
}

}  // namespace Ui
