// A new user's first road through the real program, met only through what they touch: the start
// dialog or File > New > Data set, the import wizard with the standard's example file, the new
// project with an ion image, and its export to imzML read back.
#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWizard>
#include <QXmlStreamReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "Importer/ImporterWizard.h"
#include "Storage/ExportDialogs/ExportSpectraGroupDialog.h"
#include "src/ModelControl/ModelControl.h"
#include "src/Plotter/ModelConnectedPlotter.h"
#include "src/StartDialog.h"
#include "src/TavriLab.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/startUp.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/support/gui/HeldSingleShots.h"
#include "tests/support/gui/StubHttpServer.h"

namespace {

namespace fs = std::filesystem;

const QString ImportRoadOutput = QStringLiteral(TAVRI_IMPORT_ROAD_OUTPUT_DIR);
// Where the brightest spot of the example pair is at (2, 1) and the darkest at (1, 3), whatever
// the interval's width and processing mode (found with the reader below).
const QString ImportRoadMz = QStringLiteral("157.06");

// The program's prompts on the road: a dialog is shown as its exec shows it and stays up, its
// own loop running, until the user's steps close it; the innermost one is what the steps find.
// A box is for no step of the road: it is kept, fails the test and ends the road.
class ImportRoadPrompts : public tavri::test::ScriptedPrompts {
public:
  int exec(QDialog& dialog) override {
    shown_.push_back(&dialog);
    const int result = run(dialog, [](QDialog& up) {
      QEventLoop loop;
      QObject::connect(&up, &QDialog::finished, &loop, &QEventLoop::quit);
      if (up.isVisible()) loop.exec(QEventLoop::DialogExec);
    });
    shown_.pop_back();
    return result;
  }
  /// The dialog up innermost, or none.
  QDialog* shown() const { return shown_.empty() ? nullptr : shown_.back(); }

private:
  std::vector<QDialog*> shown_;
};

// A user's steps in order. Each waits until what it needs is on the screen, then acts. They run
// from a timer that keeps running inside the modal loops earlier steps open, so a step can
// answer the dialog that the step before it is waiting in.
class ImportRoadUser : public QObject {
public:
  using Ready = std::function<bool()>;
  using Act = std::function<void()>;

  void then(std::string what, Ready ready, Act act) {
    steps_.push_back({std::move(what), std::move(ready), std::move(act)});
  }
  /// Starts with the application the start-up makes.
  void start() {
    prompts_ = std::make_unique<ImportRoadPrompts>();
    connect(&timer_, &QTimer::timeout, this, &ImportRoadUser::next);
    deadline_ = std::chrono::steady_clock::now() + Bound;
    timer_.start(0);
  }
  bool allDone() const { return steps_.empty() && failure_.empty(); }
  /// The step the user could not take, or empty.
  const std::string& failure() const { return failure_; }
  const std::vector<std::string>& taken() const { return taken_; }
  /// The dialog the program shows innermost, or none.
  QDialog* shownDialog() const { return prompts_ ? prompts_->shown() : nullptr; }

private:
  struct Step {
    std::string what;
    Ready ready;
    Act act;
  };
  // Only turns a hang into a failure that names the step.
  static constexpr std::chrono::seconds Bound{150};

  void next() {
    if (steps_.empty()) return;
    if (std::chrono::steady_clock::now() > deadline_) {
      failure_ = "the screen never got ready for: " + steps_.front().what;
      steps_.clear();
      QCoreApplication::exit(1);
      return;
    }
    // No step here answers a message box: one that comes up ends the road with what it says.
    if (!prompts_->boxes().empty()) {
      const auto box = prompts_->boxes().front();
      failure_ = "a box came up before " + steps_.front().what + ": " + box.title.toStdString() + ": " +
                 box.text.toStdString();
      steps_.clear();
      QCoreApplication::exit(1);
      return;
    }
    if (acting_ || !steps_.front().ready()) return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    deadline_ = std::chrono::steady_clock::now() + Bound;
    taken_.push_back(step.what);
    // From a timer of its own: this one does not fire again while its slot runs, and the act
    // may open a modal loop in which the next step has to be taken.
    acting_ = true;
    QTimer::singleShot(0, this, [this, act = std::move(step.act)] {
      acting_ = false;
      act();
    });
  }

  std::unique_ptr<ImportRoadPrompts> prompts_;
  QTimer timer_;
  std::deque<Step> steps_;
  std::vector<std::string> taken_;
  std::string failure_;
  std::chrono::steady_clock::time_point deadline_;
  bool acting_ = false;
};

// The user of the current start-up: the start-up makes the application, and with it their timer.
ImportRoadUser* importRoadUser = nullptr;

// Why the user could not see the widget to click it; empty when they can.
std::string importRoadUnseen(const QWidget* widget) {
  if (!widget) return "missing";
  if (!widget->isVisible()) return "hidden";
  if (widget->width() <= 0 || widget->height() <= 0 || widget->visibleRegion().isEmpty()) return "of no size";
  return {};
}

void importRoadClick(QWidget* widget, QPoint at = QPoint()) {
  const std::string unseen = importRoadUnseen(widget);
  EXPECT_EQ(unseen, "") << (widget ? widget->objectName().toStdString() : std::string());
  if (unseen.empty()) QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

template <typename Widget>
Widget* importRoadModal() {
  auto* widget = importRoadUser ? qobject_cast<Widget*>(importRoadUser->shownDialog()) : nullptr;
  return widget && widget->isVisible() ? widget : nullptr;
}

TavriLab* importRoadMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<TavriLab*>(widget)) return window;
  }
  return nullptr;
}

// The menu of that name when it is the popup open.
QMenu* importRoadPopup(const char* name) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() && menu->objectName() == name ? menu : nullptr;
}

QTreeView* importRoadRegionTree() {
  auto* objects = importRoadMainWindow()->findChild<QWidget*>("objectsTab");
  auto* regions = objects ? objects->findChild<QWidget*>("regionTreeWidget") : nullptr;
  return regions ? regions->findChild<QTreeView*>("treeView") : nullptr;
}

// The main window shown, nothing modal over it and no task left.
bool importRoadWindowIdle() {
  TavriLab* window = importRoadMainWindow();
  const auto& tasks = TaskProcessor::instance();
  return window && window->isVisible() && !QApplication::activeModalWidget() && tasks.getQueuedTaskCount() == 0 &&
         !tasks.hasCurrentTask();
}

QWidget* importRoadCreateImageButton() {
  auto* plot = importRoadMainWindow()->findChild<ModelConnectedPlotter*>();
  auto* toolBar = plot->findChild<QToolBar*>("toolBar");
  return toolBar->widgetForAction(plot->findChild<QAction*>("actionCreate_single_m_z_image_from_the_selection"));
}

void importRoadScreenshot(QWidget& window, const QString& name) {
  QDir().mkpath(ImportRoadOutput);
  window.grab().save(ImportRoadOutput + "/" + name + ".png");
}

// One spectrum of an imzML file as the file states it.
struct ImportRoadSpectrum {
  std::vector<double> mz;
  std::vector<double> intensities;
};
using ImportRoadSpectra = std::map<std::pair<int, int>, ImportRoadSpectrum>;  // by (x, y)

// A reader of our own, independent of the program's: the spectra by their position, their
// arrays taken from the binary file as the parameter groups and the spectra's terms describe
// them (uncompressed 32- or 64-bit floats). Empty, with a failure, for what it cannot read.
ImportRoadSpectra importRoadReadImzml(const QString& imzmlPath) {
  ImportRoadSpectra spectra;
  QFile xml(imzmlPath);
  QString ibdPath = imzmlPath;
  ibdPath.replace(ibdPath.size() - 5, 5, "ibd");
  QFile ibd(ibdPath);
  if (!xml.open(QIODevice::ReadOnly) || !ibd.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot open " << imzmlPath.toStdString();
    return {};
  }
  const QByteArray binary = ibd.readAll();
  std::map<QString, std::vector<QString>> groups;  // accessions of each parameter group
  struct Array {
    std::vector<QString> terms;
    qint64 offset = -1;
    qint64 length = -1;
  };
  QString group;
  int x = 0, y = 0;
  std::vector<Array> arrays;
  bool inArray = false;
  QXmlStreamReader reader(&xml);
  const auto addSpectrum = [&] {
    ImportRoadSpectrum spectrum;
    for (const Array& array : arrays) {
      const auto has = [&](const char* accession) {
        return std::find(array.terms.begin(), array.terms.end(), accession) != array.terms.end();
      };
      EXPECT_TRUE(has("MS:1000576")) << "uncompressed arrays only";
      const int width = has("MS:1000523") ? 8 : 4;
      EXPECT_TRUE(has("MS:1000523") || has("MS:1000521"));
      std::vector<double> values(static_cast<std::size_t>(array.length));
      if (array.offset < 0 || array.offset + array.length * width > binary.size()) {
        ADD_FAILURE() << "array outside the binary file";
        return;
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        const char* at = binary.constData() + array.offset + static_cast<qint64>(i) * width;
        if (width == 8) {
          double value;
          std::memcpy(&value, at, 8);
          values[i] = value;
        } else {
          float value;
          std::memcpy(&value, at, 4);
          values[i] = value;
        }
      }
      (has("MS:1000514") ? spectrum.mz : spectrum.intensities) = std::move(values);
    }
    spectra[{x, y}] = std::move(spectrum);
  };
  while (!reader.atEnd()) {
    reader.readNext();
    const auto name = reader.name();
    if (reader.isEndElement()) {
      if (name == QLatin1String("referenceableParamGroup")) group.clear();
      if (name == QLatin1String("binaryDataArray")) inArray = false;
      if (name == QLatin1String("spectrum")) addSpectrum();
      continue;
    }
    if (!reader.isStartElement()) continue;
    const auto attributes = reader.attributes();
    if (name == QLatin1String("referenceableParamGroup")) {
      group = attributes.value("id").toString();
    } else if (name == QLatin1String("spectrum")) {
      arrays.clear();
      x = y = 0;
    } else if (name == QLatin1String("binaryDataArray")) {
      arrays.emplace_back();
      inArray = true;
    } else if (name == QLatin1String("referenceableParamGroupRef") && inArray) {
      const auto& terms = groups[attributes.value("ref").toString()];
      arrays.back().terms.insert(arrays.back().terms.end(), terms.begin(), terms.end());
    } else if (name == QLatin1String("cvParam")) {
      const QString accession = attributes.value("accession").toString();
      const QString value = attributes.value("value").toString();
      if (!group.isEmpty()) {
        groups[group].push_back(accession);
      } else if (inArray) {
        arrays.back().terms.push_back(accession);
        if (accession == "IMS:1000102") arrays.back().offset = value.toLongLong();
        if (accession == "IMS:1000103") arrays.back().length = value.toLongLong();
      } else if (accession == "IMS:1000050") {
        x = value.toInt();
      } else if (accession == "IMS:1000051") {
        y = value.toInt();
      }
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return spectra;
}

// The same file through the program's own imzML reader: its parser's positions, its source's values.
ImportRoadSpectra importRoadReadWithTheProgram(const QString& imzmlPath) {
  using namespace tavri::ms::importer::imzml;
  tavri::NoCallback quiet;
  ImzmlFileQuery query(imzmlPath.toStdString(), quiet);
  QString ibdPath = imzmlPath;
  ibdPath.replace(ibdPath.size() - 5, 5, "ibd");
  ImzmlSource source(query.validate().model(), ibdPath.toStdString(), quiet);
  ImportRoadSpectra spectra;
  for (std::uint64_t k = 0; k < source.getNumberOfSpectra(); ++k) {
    // The positions as the file states them (the source serves the project's upward grid rows).
    const auto& scan = source.getModel().spectra()[k].scan();
    const auto spectrum = source.getSpectrum(k);
    spectra[{static_cast<int>(*scan.positionX()), static_cast<int>(*scan.positionY())}] = {
        spectrum.mzValues, std::vector<double>(spectrum.intensities.begin(), spectrum.intensities.end())};
  }
  return spectra;
}

// The (x, y) of the spectra with the highest and the lowest largest intensity within the interval.
std::pair<std::pair<int, int>, std::pair<int, int>> importRoadExtremes(const ImportRoadSpectra& spectra, double lower,
                                                                       double upper) {
  std::vector<std::pair<double, std::pair<int, int>>> values;
  for (const auto& [position, spectrum] : spectra) {
    double highest = 0;
    for (std::size_t i = 0; i < spectrum.mz.size(); ++i) {
      if (spectrum.mz[i] >= lower && spectrum.mz[i] <= upper) highest = std::max(highest, spectrum.intensities[i]);
    }
    values.emplace_back(highest, position);
  }
  std::sort(values.begin(), values.end());
  return {values.back().second, values.front().second};
}

// The ion image as the stack view shows it: the centre colour of each of the raster's cells,
// by (column, row) counted from 1 at the top left. The image is the saturated area around the
// view's middle (the view fits the data set in), its grey background outside.
std::map<std::pair<int, int>, QColor> importRoadCells(const QImage& view, int columns, int rows) {
  const auto saturated = [&](int px, int py) {
    const QColor c = view.pixelColor(px, py);
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
  };
  const QPoint middle = view.rect().center();
  int left = middle.x(), right = middle.x(), top = middle.y(), bottom = middle.y();
  while (left > 0 && saturated(left - 1, middle.y())) --left;
  while (right + 1 < view.width() && saturated(right + 1, middle.y())) ++right;
  while (top > 0 && saturated(middle.x(), top - 1)) --top;
  while (bottom + 1 < view.height() && saturated(middle.x(), bottom + 1)) ++bottom;
  std::map<std::pair<int, int>, QColor> cells;
  // Less than a few pixels per cell: no image there to read.
  if (right - left < 4 * columns || bottom - top < 4 * rows) return cells;
  const double width = (right - left + 1.0) / columns;
  const double height = (bottom - top + 1.0) / rows;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      cells[{column, row}] = view.pixelColor(static_cast<int>(left + (column - 0.5) * width),
                                             static_cast<int>(top + (row - 0.5) * height));
    }
  }
  return cells;
}

// The cell whose colour is nearest to the given one.
std::pair<int, int> importRoadNearest(const std::map<std::pair<int, int>, QColor>& cells, const QColor& color) {
  std::pair<int, int> nearest{0, 0};
  double best = 1e9;
  for (const auto& [cell, c] : cells) {
    const double distance = std::hypot(c.red() - color.red(), c.green() - color.green(), c.blue() - color.blue());
    if (distance < best) {
      best = distance;
      nearest = cell;
    }
  }
  return nearest;
}

struct ImportRoadCase {
  const char* name;
  const char* stem;  // of the standard's example pair in the test data
  bool fromStartDialog;  // else File > New > Data set in the main window
};

void PrintTo(const ImportRoadCase& c, std::ostream* out) { *out << c.name; }

class ImportRoad : public testing::TestWithParam<ImportRoadCase> {
protected:
  void SetUp() override {
    // The spatial views render through GL, which the X server of the run gives.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    platform_ = platform ? platform : "";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    static const bool registered = [] {
      qAddPreRoutine([] {
        if (importRoadUser) importRoadUser->start();
      });
      return true;
    }();
    (void)registered;
  }
  void TearDown() override {
    importRoadUser = nullptr;
    if (platform_.empty()) {
      ::unsetenv("QT_QPA_PLATFORM");
    } else {
      ::setenv("QT_QPA_PLATFORM", platform_.c_str(), 1);
    }
  }

  QString shot(const char* step) const { return QString(GetParam().name) + "-" + step; }
  QWizard* wizardOn(int page) const {
    auto* wizard = importRoadModal<ImporterWizard>();
    return wizard && wizard->currentId() == page ? wizard : nullptr;
  }

  /// Through the wizard with the example file into the project file, and "Open Imported Dataset".
  void importThroughTheWizard(ImportRoadUser& user, const QString& data, const QString& target) {
    user.then("the instrument page", [this] { return wizardOn(0) != nullptr; }, [this] {
      importRoadScreenshot(*wizardOn(0), shot("1-InstrumentType"));
      importRoadClick(wizardOn(0)->button(QWizard::NextButton));
    });
    user.then("the add button of the data-set page", [this] { return wizardOn(1) != nullptr; }, [this] {
      importRoadClick(wizardOn(1)->currentPage()->findChild<QToolButton*>("addSequenceButton"));
    });
    user.then("the file dialog of the add button", [] { return importRoadModal<QFileDialog>() != nullptr; },
              [data] { tavri::test::answerFileDialog(*importRoadModal<QFileDialog>(), data); });
    user.then("the data set as a row of the tree",
              [this] { return wizardOn(1) && wizardOn(1)->findChild<QTreeView*>("treeView")->model()->rowCount() == 1; },
              [this] {
                importRoadScreenshot(*wizardOn(1), shot("2-DataSets"));
                importRoadClick(wizardOn(1)->button(QWizard::NextButton));
              });
    user.then("the mass range page", [this] { return wizardOn(2) != nullptr; }, [this] {
      importRoadScreenshot(*wizardOn(2), shot("3-MassRange"));
      importRoadClick(wizardOn(2)->button(QWizard::NextButton));
    });
    user.then("the baseline page", [this] { return wizardOn(3) != nullptr; }, [this] {
      importRoadScreenshot(*wizardOn(3), shot("4-BaselineRemoval"));
      importRoadClick(wizardOn(3)->button(QWizard::NextButton));
    });
    user.then("the import summary", [this] { return wizardOn(4) != nullptr; }, [this] {
      importRoadScreenshot(*wizardOn(4), shot("5-ImportSummary"));
      importRoadClick(wizardOn(4)->button(QWizard::FinishButton));
    });
    user.then("the save dialog of the import", [] { return importRoadModal<QFileDialog>() != nullptr; },
              [this, target] {
                QFileDialog& dialog = *importRoadModal<QFileDialog>();
                startFolder_ = dialog.directory().absolutePath();
                tavri::test::answerFileDialog(dialog, target);
              });
    user.then("the import report",
              [this] { return wizardOn(4) && wizardOn(4)->button(QWizard::CustomButton1)->isVisible(); }, [this] {
                importRoadScreenshot(*wizardOn(4), shot("6-ImportReport"));
                importRoadClick(wizardOn(4)->button(QWizard::CustomButton1));
              });
  }

  std::string platform_;
  tavri::test::TempDir dir_;
  tavri::test::HeldSingleShots windowTimer_;
  QString startFolder_;
  QString title_;
  QImage ionImage_;
};

TEST_P(ImportRoad, FromTheExampleFileToAnIonImageAndBackToImzml) {
  const ImportRoadCase& c = GetParam();
  const QString data = QStringLiteral(TAVRI_TEST_DATA_DIR "/imzml/") + c.stem + ".imzML";
  const QString target = QString::fromStdString(dir_.file(std::string(c.stem) + ".tvl"));
  ImportRoadUser user;
  if (c.fromStartDialog) {
    user.then("the start dialog's New", [] { return importRoadModal<StartDialog>() != nullptr; },
              [] { importRoadClick(importRoadModal<StartDialog>()->findChild<QWidget*>("importLinkButton")); });
  } else {
    user.then("the start dialog's Open Tavri Lab", [] { return importRoadModal<StartDialog>() != nullptr; },
              [] { importRoadClick(importRoadModal<StartDialog>()->findChild<QWidget*>("exitLinkButton")); });
    user.then("the File menu", &importRoadWindowIdle, [] {
      QMenuBar* bar = importRoadMainWindow()->menuBar();
      auto* file = importRoadMainWindow()->findChild<QMenu*>("menuFile");
      importRoadClick(bar, bar->actionGeometry(file->menuAction()).center());
    });
    user.then("File > New", [] { return importRoadPopup("menuFile") != nullptr; }, [] {
      QMenu* file = importRoadPopup("menuFile");
      importRoadClick(file, file->actionGeometry(file->findChild<QMenu*>("menuNew")->menuAction()).center());
    });
    user.then("File > New > Data set", [] { return importRoadPopup("menuNew") != nullptr; }, [] {
      QMenu* fresh = importRoadPopup("menuNew");
      for (QAction* action : fresh->actions()) {
        if (action->text() == "Data set") importRoadClick(fresh, fresh->actionGeometry(action).center());
      }
    });
  }
  importThroughTheWizard(user, data, target);
  user.then("the opened project in the main window", &importRoadWindowIdle, [this] {
    importRoadScreenshot(*importRoadMainWindow(), shot("7-Opened"));
    title_ = importRoadMainWindow()->windowTitle();
    // The m/z typed into the plot's field, as the user types it.
    auto* centroid = importRoadMainWindow()->findChild<ModelConnectedPlotter*>()->findChild<QDoubleSpinBox*>("centroidBox");
    importRoadClick(centroid);
    QTest::keyClick(centroid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(centroid, ImportRoadMz);
    QTest::keyClick(centroid, Qt::Key_Return);
  });
  user.then("the create-image button", [] { return importRoadCreateImageButton() && importRoadCreateImageButton()->isEnabled(); },
            [] { importRoadClick(importRoadCreateImageButton()); });
  // The view draws at the next turn of its event loop: the user looks until the image is there.
  user.then("the ion image",
            [this] {
              if (!importRoadWindowIdle()) return false;
              ionImage_ = importRoadMainWindow()->findChild<StackView*>()->findChild<QOpenGLWidget*>()->grabFramebuffer();
              return importRoadCells(ionImage_, 3, 3).size() == 9u;
            },
            [this] {
              importRoadScreenshot(*importRoadMainWindow(), shot("8-IonImage"));
              ionImage_.save(ImportRoadOutput + "/" + shot("8-StackView") + ".png");
              // The side panel's objects, where the regions are exported.
              QTabWidget* panel = importRoadMainWindow()->findChild<ModelControl*>()->getTabWidget();
              importRoadClick(panel->tabBar(), panel->tabBar()->tabRect(1).center());
            });
  user.then("the export icon of the root region", [] { return importRoadRegionTree() && importRoadRegionTree()->isVisible(); },
            [] {
              QTreeView* tree = importRoadRegionTree();
              const QRect row = tree->visualRect(tree->model()->index(0, 0));
              // Export, edit (and delete) sit 20 pixels apart in the row's last 60, shown while the
              // pointer is over the row.
              const QPoint icon(tree->viewport()->width() - 52, row.center().y());
              QTest::mouseMove(tree->viewport(), icon);
              importRoadClick(tree->viewport(), icon);
            });
  user.then("the export menu",
            [] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              return menu && menu->isVisible();
            },
            [this] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              importRoadScreenshot(*importRoadMainWindow(), shot("9-ExportMenu"));
              for (QAction* action : menu->actions()) {
                if (action->text() == "Export to imzML") importRoadClick(menu, menu->actionGeometry(action).center());
              }
            });
  user.then("the export dialog", [] { return importRoadModal<ExportSpectraGroupDialog>() != nullptr; }, [this] {
    auto* dialog = importRoadModal<ExportSpectraGroupDialog>();
    importRoadScreenshot(*dialog, shot("10-ExportDialog"));
    importRoadClick(dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
  });
  const QString exported = QString::fromStdString(dir_.file("export.imzML"));
  user.then("the save dialog of the export", [] { return importRoadModal<QFileDialog>() != nullptr; },
            [exported] { tavri::test::answerFileDialog(*importRoadModal<QFileDialog>(), exported); });
  user.then("the finished export",
            [exported] { return importRoadWindowIdle() && QFileInfo::exists(exported); },
            [] { QCoreApplication::exit(0); });

  importRoadUser = &user;
  std::vector<std::string> words = {"tavrilab", "-m"};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  StartupOptions options;
  options.runEventLoop = [] { return QApplication::exec(); };
  options.appcastUrl = tavri::test::StubHttpServer::refusingUrl("/update.xml").toStdString();
  options.singleShotTimer = windowTimer_.timer();
  EXPECT_EQ(parseOptions(options, static_cast<int>(words.size()), argv.data()), 0);
  windowTimer_.clear();

  ASSERT_EQ(user.failure(), "");
  ASSERT_TRUE(user.allDone());
  EXPECT_TRUE(fs::exists(target.toStdString()));
  EXPECT_TRUE(title_.endsWith(" - " + target)) << title_.toStdString();
  EXPECT_EQ(startFolder_.toStdString(), QFileInfo(data).absolutePath().toStdString())
      << "the save dialog starts beside the data set";

  // Where the file puts the brightest and the darkest spot of the ion image, by our own reader.
  const ImportRoadSpectra original = importRoadReadImzml(data);
  ASSERT_EQ(original.size(), 9u);
  const double mz = ImportRoadMz.toDouble();
  const auto [brightest, darkest] = importRoadExtremes(original, mz - 0.1, mz + 0.1);
  ASSERT_EQ(brightest, std::make_pair(2, 1));
  ASSERT_EQ(darkest, std::make_pair(1, 3));
  // The default colour map runs from dark blue at the lowest value to dark red at the highest;
  // the image's colour range spans its values. Column x and row y counted from the top.
  const auto cells = importRoadCells(ionImage_, 3, 3);
  ASSERT_EQ(cells.size(), 9u) << "the ion image is on the screen";
  EXPECT_EQ(importRoadNearest(cells, QColor::fromRgbF(0.5, 0, 0)), brightest) << "the brightest spot";
  EXPECT_EQ(importRoadNearest(cells, QColor::fromRgbF(0, 0, 0.55)), darkest) << "the darkest spot";

  // The export holds every spectrum at the position it came from, with its values.
  for (const auto& [reader, spectra] : {std::make_pair("our reader", importRoadReadImzml(exported)),
                                        std::make_pair("the program's reader", importRoadReadWithTheProgram(exported))}) {
    ASSERT_EQ(spectra.size(), original.size()) << reader;
    for (const auto& [position, spectrum] : original) {
      const auto found = spectra.find(position);
      ASSERT_NE(found, spectra.end()) << reader << ": no spectrum at " << position.first << ", " << position.second;
      ASSERT_EQ(found->second.mz.size(), spectrum.mz.size()) << reader;
      // The processed file's m/z arrays are resampled onto the project's axis, which moves a value
      // by less than a thousandth; the continuous file's come back as they were. The spectra of
      // neighbouring spots differ by far more at many of the 8,399 values.
      for (std::size_t i = 0; i < spectrum.mz.size(); ++i) {
        ASSERT_NEAR(found->second.mz[i], spectrum.mz[i], 1e-3) << reader << " at " << i;
        ASSERT_NEAR(found->second.intensities[i], spectrum.intensities[i], 1e-3 + 1e-3 * spectrum.intensities[i])
            << reader << ": spectrum at " << position.first << ", " << position.second << ", value " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ImportRoad, ImportRoad,
                         testing::Values(ImportRoadCase{"Continuous", "Example_Continuous", true},
                                         ImportRoadCase{"Processed", "Example_Processed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
