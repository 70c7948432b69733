/*
 * Builds the main window's fixed parts: the actions, the nested splitters with the three work
 * areas, and the menu bar. setupUi first creates the actions without any text, then the central
 * widgets, then the menus that arrange the actions, and finally calls retranslateUi to fill in
 * captions and shortcuts. Connecting slots by object name is the last step, since it needs the
 * finished and named objects. The window owns what is created here through Qt's parent chain,
 * while the form's fields give other code access to it.
 */
#include "src/Ui/TavriLab.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "Common/IconTheme.h"
#include "src/ModelControl/ModelControl.h"
#include "src/Plotter/ModelConnectedPlotter.h"
#include "src/ViewManager/ViewManager.h"

namespace {

// The window as parent owns the action and makes it discoverable when slots are connected by name.
// Without an icon path the action keeps an empty icon; its caption follows in retranslateUi.
QAction* tavriLabFormAction(QMainWindow* window, const char* objectName, const char* icon = nullptr) {
  auto* action = new QAction(window);
  action->setObjectName(QString::fromLatin1(objectName));
  if (icon) action->setIcon(IconTheme::icon(QString::fromLatin1(icon)));
  return action;
}

// The parent only settles ownership. A menu becomes visible in a bar or in another menu once its
// menuAction is added there, which setupUi does after all menus exist.
QMenu* tavriLabFormMenu(QWidget* parent, const char* objectName, const char* icon = nullptr) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::fromLatin1(objectName));
  if (icon) menu->setIcon(IconTheme::icon(QString::fromLatin1(icon)));
  return menu;
}

// Returns a policy that grows both ways, with a weight for each direction. A splitter looks only
// at the weight along its own orientation, so the other number has no effect there. The weights
// are relative and not exact percentages, and Qt accepts values from 0 to 255.
QSizePolicy tavriLabFormStretch(int horizontal, int vertical) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHorizontalStretch(horizontal);
  policy.setVerticalStretch(vertical);
  return policy;
}

// A pressed item gets a grey frame whose bottom edge is then recoloured to the bar's own #F0F0F0,
// so the item seems to open into the menu below it. The bottom colour must follow the border rule,
// which would otherwise overwrite it.
const char* const TavriLabFormMenuBarStyle =
    "QMenuBar{\nbackground-color: #F0F0F0;\n}\nQMenuBar::item {\nbackground-color:#F0F0F0;\n}\n"
    "QMenuBar::item:selected{\nbackground-color:#FFFFFF;\n}\nQMenuBar::item:pressed {\n"
    "background-color:#F0F0F0;\nborder: 1px solid grey;\nborder-bottom-color: #F0F0F0;\n}";

}  // namespace

namespace Ui {

void TavriLab::setupUi(QMainWindow* window) {
  if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("TavriLab"));
  window->resize(1025, 700);
  window->setMinimumSize(1024, 700);
  window->setBaseSize(1024, 768);
  window->setWindowIcon(QIcon(QStringLiteral("../../../tavri_logo.ico")));

  // The strings given to these calls are the object names that slots refer to, for example
  // on_actionOpen_triggered. Their spelling counts exactly as it stands, as in
  // actionToolPearssonCorrelation: correcting one here without renaming its slot breaks the
  // connection, and the compiler does not notice.
  actionTofProject = tavriLabFormAction(window, "actionTofProject");
  actionBatch = tavriLabFormAction(window, "actionBatch");
  actionOpen = tavriLabFormAction(window, "actionOpen", ":/Menus/Open");
  actionRastovue_result_list = tavriLabFormAction(window, "actionRastovue_result_list", ":/StorageObjects/MzRange");
  actionMzRange_from_CSV = tavriLabFormAction(window, "actionMzRange_from_CSV", ":/StorageObjects/MzRange");
  actionOther_h5_File = tavriLabFormAction(window, "actionOther_h5_File", ":/Common/Logo");
  actionCo_Register_New_Image =
      tavriLabFormAction(window, "actionCo_Register_New_Image", ":/StorageObjects/OpticalImage");
  actionRegionImport = tavriLabFormAction(window, "actionRegionImport", ":/StorageObjects/Region");
  actionReport_table = tavriLabFormAction(window, "actionReport_table", ":/Toolbars/ReportTable");
  // Starts greyed out, like the file properties and the tag manager below. This form does not
  // enable them again, so that has to happen through the fields.
  actionReport_table->setEnabled(false);
  actionSettings = tavriLabFormAction(window, "actionSettings", ":/Menus/Parameter");
  actionFile_Properties = tavriLabFormAction(window, "actionFile_Properties");
  actionFile_Properties->setEnabled(false);
  actionManage_Tags_and_Filters = tavriLabFormAction(window, "actionManage_Tags_and_Filters", ":/Toolbars/Tag");
  actionManage_Tags_and_Filters->setEnabled(false);
  actionExit = tavriLabFormAction(window, "actionExit", ":/Common/Close");
  // On macOS the role moves the entry into the application menu. Setting it explicitly makes this
  // independent of the caption, which may be translated, and it should be done before the action
  // reaches the menu bar. The about action is treated the same way.
  actionExit->setMenuRole(QAction::QuitRole);
  actionSave_As_Default_Profile = tavriLabFormAction(window, "actionSave_As_Default_Profile");
  actionSave_Profile = tavriLabFormAction(window, "actionSave_Profile");
  actionDelete_Current_Profile = tavriLabFormAction(window, "actionDelete_Current_Profile");
  actionSegmentation = tavriLabFormAction(window, "actionSegmentation");
  actionPipelineClassification = tavriLabFormAction(window, "actionPipelineClassification");
  actionToolNormalization = tavriLabFormAction(window, "actionToolNormalization");
  actionStructure_Detection = tavriLabFormAction(window, "actionStructure_Detection");
  actionToolPeakPicking = tavriLabFormAction(window, "actionToolPeakPicking");
  actionToolPeakRefinement = tavriLabFormAction(window, "actionToolPeakRefinement");
  actionToolPearssonCorrelation = tavriLabFormAction(window, "actionToolPearssonCorrelation");
  actionToolROC = tavriLabFormAction(window, "actionToolROC");
  actionToolHypothesisTests = tavriLabFormAction(window, "actionToolHypothesisTests");
  actionToolClustering = tavriLabFormAction(window, "actionToolClustering");
  actionToolMatrixFactorization = tavriLabFormAction(window, "actionToolMatrixFactorization");
  actionToolProjection = tavriLabFormAction(window, "actionToolProjection");
  actionToolClassificationTrain = tavriLabFormAction(window, "actionToolClassificationTrain");
  actionToolClassificationValidate = tavriLabFormAction(window, "actionToolClassificationValidate");
  actionToolClassificationClassify = tavriLabFormAction(window, "actionToolClassificationClassify");
  actionAbout = tavriLabFormAction(window, "actionAbout", ":/Menus/About");
  actionAbout->setMenuRole(QAction::AboutRole);
  actionHelp = tavriLabFormAction(window, "actionHelp", ":/Menus/Help");
  actionTavri_Resource_Center = tavriLabFormAction(window, "actionTavri_Resource_Center", ":/Menus/ResourceCenter");
  actionCheck_for_Updates = tavriLabFormAction(window, "actionCheck_for_Updates");
  actionShow_Log = tavriLabFormAction(window, "actionShow_Log");

  centralwidget = new QWidget(window);
  centralwidget->setObjectName(QStringLiteral("centralwidget"));
  verticalLayout = new QVBoxLayout(centralwidget);
  verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  // The outer splitter puts the work area on the left and the legend on the right. The inner one
  // stacks the view manager above the plotter, so each border can be dragged separately.
  splitter_2 = new QSplitter(centralwidget);
  splitter_2->setObjectName(QStringLiteral("splitter_2"));
  splitter_2->setOrientation(Qt::Horizontal);
  splitter = new QSplitter(splitter_2);
  splitter->setObjectName(QStringLiteral("splitter"));
  // The 60 here competes with the legend's 40 for extra width in the outer splitter. Inside this
  // pane, the view manager's 70 competes with the plotter's 30 for extra height.
  splitter->setSizePolicy(tavriLabFormStretch(60, 100));
  splitter->setMinimumSize(0, 0);
  splitter->setOrientation(Qt::Vertical);
  viewManager = new ViewManager(splitter);
  viewManager->setObjectName(QStringLiteral("viewManager"));
  viewManager->setSizePolicy(tavriLabFormStretch(100, 70));
  viewManager->setMinimumSize(0, 400);
  // Being created with the splitter as parent already puts the widget into it. Calling addWidget
  // for a widget that is already there moves it to the end, so these calls settle the order: views
  // first, plotter second.
  splitter->addWidget(viewManager);
  plotter = new ModelConnectedPlotter(splitter);
  plotter->setObjectName(QStringLiteral("plotter"));
  plotter->setSizePolicy(tavriLabFormStretch(100, 30));
  // The explicit minimums are matched to the window's minimum of 1024 by 700. In width, 660 here
  // and 360 for the legend make 1020, leaving 4 pixels for the splitter handle; in height, 400 and
  // 200 make 600, leaving 100 for the handle and the menu bar. Raising one of them may force a
  // larger window.
  plotter->setMinimumSize(660, 200);
  splitter->addWidget(plotter);
  splitter_2->addWidget(splitter);
  legend = new ModelControl(splitter_2);
  legend->setObjectName(QStringLiteral("legend"));
  legend->setSizePolicy(tavriLabFormStretch(40, 100));
  legend->setMinimumSize(360, 0);
  splitter_2->addWidget(legend);
  verticalLayout->addWidget(splitter_2);
  window->setCentralWidget(centralwidget);

  menubar = new QMenuBar(window);
  menubar->setObjectName(QStringLiteral("menubar"));
  menubar->setStyleSheet(QString::fromLatin1(TavriLabFormMenuBarStyle));
  menuFile = tavriLabFormMenu(menubar, "menuFile");
  menuNew = tavriLabFormMenu(menuFile, "menuNew", ":/Menus/New");
  menuRecent_Files = tavriLabFormMenu(menuFile, "menuRecent_Files", ":/Menus/OpenRecent");
  // Disabling a menu also greys out its entry in the parent menu, so the actions inside cannot be
  // reached, although their own enabled state is unchanged. The import, pipelines and tools menus
  // start the same way.
  menuRecent_Files->setEnabled(false);
  menuImport = tavriLabFormMenu(menuFile, "menuImport", ":/Menus/Import");
  menuImport->setEnabled(false);
  menuProfiles = tavriLabFormMenu(menubar, "menuProfiles");
  menuPipelines = tavriLabFormMenu(menubar, "menuPipelines");
  menuPipelines->setEnabled(false);
  menuTools = tavriLabFormMenu(menubar, "menuTools");
  menuTools->setEnabled(false);
  menuToolClassification = tavriLabFormMenu(menuTools, "menuToolClassification");
  menuHelp = tavriLabFormMenu(menubar, "menuHelp");
  window->setMenuBar(menubar);

  // The order of the addAction calls is the order the user sees, both in the bar and within each
  // menu. Actions and submenus can be mixed freely, because a submenu is added through its
  // menuAction like any other entry.
  menubar->addAction(menuFile->menuAction());
  menubar->addAction(menuProfiles->menuAction());
  menubar->addAction(menuPipelines->menuAction());
  menubar->addAction(menuTools->menuAction());
  menubar->addAction(menuHelp->menuAction());
  menuFile->addAction(menuNew->menuAction());
  menuFile->addAction(actionOpen);
  menuFile->addAction(menuRecent_Files->menuAction());
  menuFile->addSeparator();
  menuFile->addAction(menuImport->menuAction());
  menuFile->addSeparator();
  menuFile->addAction(actionReport_table);
  menuFile->addSeparator();
  menuFile->addAction(actionSettings);
  menuFile->addAction(actionFile_Properties);
  menuFile->addAction(actionManage_Tags_and_Filters);
  menuFile->addSeparator();
  menuFile->addAction(actionExit);
  menuNew->addAction(actionTofProject);
  menuNew->addAction(actionBatch);
  menuImport->addAction(actionRastovue_result_list);
  menuImport->addAction(actionMzRange_from_CSV);
  menuImport->addAction(actionOther_h5_File);
  menuImport->addAction(actionCo_Register_New_Image);
  menuImport->addAction(actionRegionImport);
  menuProfiles->addAction(actionSave_As_Default_Profile);
  menuProfiles->addAction(actionSave_Profile);
  menuProfiles->addAction(actionDelete_Current_Profile);
  // Nothing follows this separator yet, and Qt by default hides a separator at the end of a menu.
  // It appears as soon as another entry is added after it.
  menuProfiles->addSeparator();
  menuPipelines->addAction(actionSegmentation);
  menuPipelines->addAction(actionPipelineClassification);
  menuTools->addAction(actionToolNormalization);
  menuTools->addSeparator();
  menuTools->addAction(actionStructure_Detection);
  menuTools->addAction(actionToolPeakPicking);
  menuTools->addAction(actionToolPeakRefinement);
  menuTools->addSeparator();
  menuTools->addAction(actionToolPearssonCorrelation);
  menuTools->addAction(actionToolROC);
  menuTools->addAction(actionToolHypothesisTests);
  menuTools->addSeparator();
  menuTools->addAction(actionToolClustering);
  menuTools->addAction(actionToolMatrixFactorization);
  menuTools->addAction(actionToolProjection);
  // Opens the submenu with training, validation and classification, which is filled just below.
  // Adding the submenu before its entries is fine, since a menu reads its actions when it is
  // shown.
  menuTools->addAction(menuToolClassification->menuAction());
  menuToolClassification->addAction(actionToolClassificationTrain);
  menuToolClassification->addAction(actionToolClassificationValidate);
  menuToolClassification->addAction(actionToolClassificationClassify);
  menuHelp->addAction(actionAbout);
  menuHelp->addAction(actionHelp);
  menuHelp->addSeparator();
  menuHelp->addAction(actionTavri_Resource_Center);
  menuHelp->addAction(actionCheck_for_Updates);
  menuHelp->addSeparator();
  menuHelp->addAction(actionShow_Log);

  // May only run once all actions and menus exist, because it uses each pointer without checking
  // it.
  retranslateUi(window);
  // Covers the actions as well as the widgets, since both are children somewhere below the window
  // and carry object names.
  QMetaObject::connectSlotsByName(window);
}

// Sets captions, shortcuts and titles only and creates nothing, so it can be called again after a
// change of language. Each call also clears the window title, so a title set in between has to be
// set once more.
void TavriLab::retranslateUi(QMainWindow* window) {
  // Looks up texts under the context "TavriLab". The same English text used twice shares one
  // translation, for example "Classification", which names a pipeline, a submenu and an action in
  // that submenu.
  auto tr = [](const char* text) { return QCoreApplication::translate("TavriLab", text); };
  window->setWindowTitle(QString());
  actionTofProject->setText(tr("Data set"));
  actionBatch->setText(tr("Batch Importer"));
  actionOpen->setText(tr("Open"));
  // The key sequence goes through the translation too, so a language file can assign a different
  // shortcut.
  actionOpen->setShortcut(QKeySequence(tr("Ctrl+O")));
  actionRastovue_result_list->setText(tr("Rastovue result list"));
  actionMzRange_from_CSV->setText(tr("m/z intervals from CSV or clipboard"));
  // Without its own tooltip an action uses its caption, so this text replaces the longer one that
  // also mentions the clipboard.
  actionMzRange_from_CSV->setToolTip(tr("m/z intervals from CSV"));
  actionOther_h5_File->setText(tr("Objects From Another Tavri Lab File"));
  actionCo_Register_New_Image->setText(tr("Optical Image (Co-Register new image)"));
  actionRegionImport->setText(tr("Region (Tavri Exchange Format)"));
  actionReport_table->setText(tr("Tavri Report Table"));
  actionSettings->setText(tr("Tavri Lab Settings"));
  actionFile_Properties->setText(tr("File Properties"));
  actionManage_Tags_and_Filters->setText(tr("Manage Tags and Filters"));
  actionExit->setText(tr("Exit"));
  actionExit->setShortcut(QKeySequence(tr("Ctrl+Q")));
  actionSave_As_Default_Profile->setText(tr("Save As Default Profile"));
  actionSave_Profile->setText(tr("Save Profile"));
  actionDelete_Current_Profile->setText(tr("Delete Current Profile"));
  actionSegmentation->setText(tr("Segmentation"));
  actionPipelineClassification->setText(tr("Classification"));
  actionToolNormalization->setText(tr("Normalization to Peak"));
  actionStructure_Detection->setText(tr("Find Structured m/z values (DEV)"));
  actionToolPeakPicking->setText(tr("Find Peaks"));
  actionToolPeakRefinement->setText(tr("Move Peaks to Local Max"));
  // Captions here do not always follow the object names: the correlation action is shown as a
  // search for co-localized values, and the clustering action below as "Segmentation", the same
  // caption as the pipeline entry. Search by object name to find the matching slot.
  actionToolPearssonCorrelation->setText(tr("Find Co-Localized m/z Values"));
  actionToolROC->setText(tr("Find Discriminative m/z Values (ROC)"));
  actionToolHypothesisTests->setText(tr("Hypothesis Tests"));
  actionToolClustering->setText(tr("Segmentation"));
  actionToolMatrixFactorization->setText(tr("Component Analysis"));
  actionToolProjection->setText(tr("PCA Projection (DEV)"));
  actionToolClassificationTrain->setText(tr("Training"));
  actionToolClassificationValidate->setText(tr("Validation"));
  actionToolClassificationClassify->setText(tr("Classification"));
  actionAbout->setText(tr("About"));
  actionHelp->setText(tr("Help"));
  actionHelp->setShortcut(QKeySequence(tr("F1")));
  actionTavri_Resource_Center->setText(tr("Tavri Resource Center"));
  actionCheck_for_Updates->setText(tr("Check for Updates"));
  actionShow_Log->setText(tr("Show Log"));
  actionShow_Log->setShortcut(QKeySequence(tr("F5")));
  menuFile->setTitle(tr("File"));
  menuNew->setTitle(tr("New"));
  menuRecent_Files->setTitle(tr("Open Recent"));
  menuImport->setTitle(tr("Import"));
  menuProfiles->setTitle(tr("Profiles"));
  menuPipelines->setTitle(tr("Pipelines"));
  menuTools->setTitle(tr("Tools"));
  menuToolClassification->setTitle(tr("Classification"));
  menuHelp->setTitle(tr("Help"));
}

}  // namespace Ui
