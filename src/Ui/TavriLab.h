/*
 * Gathers the pointers through which the main window reaches its actions, menus and panes.
 * setupUi() has to run before any of them is used, since none has an initial value, and
 * retranslateUi() works on the same objects afterwards. There is no destructor here, so the class
 * itself deletes none of them.
 */
#pragma once

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSplitter;
class QVBoxLayout;
class QWidget;
class ModelConnectedPlotter;
class ModelControl;
class ViewManager;

namespace Ui {

/// The main window's form: its actions, menus and central panes, built in code with the
/// object names the window's slots connect to by name.
class TavriLab {
public:
  // Qt matches on_<object>_<signal> slots by object name at run time. An action whose object name
  // changes while its slot keeps the old one still compiles, but its signal no longer reaches the
  // slot.
  QAction* actionTofProject;
  QAction* actionBatch;
  QAction* actionOpen;
  QAction* actionRastovue_result_list;
  QAction* actionMzRange_from_CSV;
  QAction* actionOther_h5_File;
  QAction* actionCo_Register_New_Image;
  QAction* actionRegionImport;
  QAction* actionReport_table;
  QAction* actionSettings;
  QAction* actionFile_Properties;
  QAction* actionManage_Tags_and_Filters;
  QAction* actionExit;
  QAction* actionSave_As_Default_Profile;
  QAction* actionSave_Profile;
  QAction* actionDelete_Current_Profile;
  QAction* actionSegmentation;
  QAction* actionPipelineClassification;
  QAction* actionToolNormalization;
  QAction* actionStructure_Detection;
  QAction* actionToolPeakPicking;
  QAction* actionToolPeakRefinement;
  QAction* actionToolPearssonCorrelation;
  QAction* actionToolROC;
  QAction* actionToolHypothesisTests;
  QAction* actionToolClustering;
  QAction* actionToolMatrixFactorization;
  QAction* actionToolProjection;
  QAction* actionToolClassificationTrain;
  QAction* actionToolClassificationValidate;
  QAction* actionToolClassificationClassify;
  QAction* actionAbout;
  QAction* actionHelp;
  QAction* actionTavri_Resource_Center;
  QAction* actionCheck_for_Updates;
  QAction* actionShow_Log;

  QWidget* centralwidget;
  QVBoxLayout* verticalLayout;
  QSplitter* splitter_2;
  QSplitter* splitter;
  ViewManager* viewManager;
  ModelConnectedPlotter* plotter;
  ModelControl* legend;

  QMenuBar* menubar;
  QMenu* menuFile;
  QMenu* menuNew;
  QMenu* menuRecent_Files;
  QMenu* menuImport;
  QMenu* menuProfiles;
  QMenu* menuPipelines;
  QMenu* menuTools;
  QMenu* menuToolClassification;
  QMenu* menuHelp;

  /// Builds the form on the window and connects the window's on_<object>_<signal> slots.
  void setupUi(QMainWindow* window);
  // By the convention of Qt forms this sets the translatable texts, so it needs the objects
  // setupUi() has made.
  void retranslateUi(QMainWindow* window);
};

}  // namespace Ui
