/*
 * Binds the section to a model whose project holds a three-component PCA and a two-component NMF,
 * then checks that chooser, rows, tool tip and visibility buttons agree with the model. The rows
 * run against the model's lists, with the last index at the top, so a helper looks rows up by
 * component name. Input comes through the control's slots, simulated keys and clicks, or the model
 * itself. Storage notices are either caused by a real addition or sent by hand. The last test
 * draws the styled section and reads pixel colours from the picture.
 */
#include "src/ModelControl/ComponentAnalysisControl.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Stylesheet.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/ComponentAnalysisImageModel.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ModelControl/LegendItems/ComponentAnalysisLegendItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/src/ModelControl/FinishAnimations.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::StorageMatrix;

// Fills the matrix with consecutive numbers from 1, row by row, so no two entries are equal: in a
// 4 by 2 matrix, row 3, column 1 gets 1 + 6 + 1 = 8.
StorageMatrix componentAnalysisControlMatrix(std::size_t rows, std::size_t columns) {
  StorageMatrix matrix(rows, columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) matrix(row, column) = 1.0 + row * columns + column;
  }
  return matrix;
}

/// Three spots and a loading axis of four bins, a PCA with three components and an NMF with
/// two; the section is bound to the central model's component-analysis model.
class ComponentAnalysisControlTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}, {2}, {3}}));
    storage_ = model_.getStorage();
    // Both analyses are built on this axis, so it is added before them; binding the control comes
    // last, when both are already in the storage.
    positions_ = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
    pca_ = addPca("PCA");
    // The 4 by 2 matrix has a row for each axis position and a column for each component, the 2 by
    // 3 one a row for each component and a column for each spot.
    nmf_ = storage_->addNmf(*positions_, tavri::ms::ObjectName("NMF"), componentAnalysisControlMatrix(4, 2),
                            componentAnalysisControlMatrix(2, 3), {}, {}, {}, {0, 1, 2}, nullptr, 0, 0);
    control_.setModel(&analysis());
  }

  std::shared_ptr<tavri::ms::PCA> addPca(const std::string& name) {
    return storage_->addPca(*positions_, tavri::ms::ObjectName(name), componentAnalysisControlMatrix(4, 3),
                            componentAnalysisControlMatrix(3, 3), {}, {3, 2, 1}, {}, {}, {}, {0, 1, 2}, nullptr, 0, 0);
  }
  ComponentAnalysisModel& analysis() { return model_.getComponentAnalysisModel(); }
  ModelList<ComponentAnalysisImageModel>& images() { return analysis().getImageModels(); }
  int current() { return images().indexOf(images().getCurrent()); }
  /// The rows from the top, each as the component name it shows.
  std::vector<QString> displayed() {
    std::vector<QString> names;
    QLayout* rows = control_.findChild<QWidget*>("contentWidget")->layout();
    for (int position = 0; position < rows->count(); ++position) {
      // The layout may hold items that are not rows; the cast skips them.
      if (auto* row = qobject_cast<ComponentAnalysisLegendItem*>(rows->itemAt(position)->widget())) {
        names.push_back(row->findChild<QLabel*>("label")->text());
      }
    }
    return names;
  }
  /// The row of the component at this index of the model's lists.
  ComponentAnalysisLegendItem* row(int index) {
    // The name links model index and row, because the rows stand in the opposite order; this works
    // as long as names differ within an analysis.
    const QString name = analysis().getSpectrumModels().at(index)->getName();
    for (ComponentAnalysisLegendItem* item : control_.findChildren<ComponentAnalysisLegendItem*>()) {
      if (item->findChild<QLabel*>("label")->text() == name) return item;
    }
    return nullptr;
  }
  std::vector<bool> activeRows() {
    std::vector<bool> active;
    for (int index = 0; index < static_cast<int>(images().size()); ++index) {
      // Relies on a row for each image, since row() returns null when no name matches.
      active.push_back(row(index)->property("activeLegendItem").toBool());
    }
    return active;
  }
  static bool shaded(QWidget* item) { return item->property("alternatingLegendItem").toBool(); }
  QToolButton* button(const char* name) { return control_.findChild<QToolButton*>(name); }
  bool offered(const std::shared_ptr<tavri::ms::StorageObject>& object) {
    return control_.getObjectComboBox()->getPopup()->containsObject(object);
  }

  // Members are destroyed in reverse order: the storage pointers first, then the control before
  // the model it is bound to, and the folder with the project file last.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  ComponentAnalysisControl control_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::SamplePositions> positions_;
  std::shared_ptr<tavri::ms::PCA> pca_;
  std::shared_ptr<tavri::ms::NMF> nmf_;
};

TEST_F(ComponentAnalysisControlTest, ThreeComponentsStandLastIndexOnTopWithTheMiddleOneShaded) {
  EXPECT_TRUE(offered(nullptr));
  EXPECT_TRUE(offered(pca_));
  EXPECT_TRUE(offered(nmf_));
  EXPECT_TRUE(control_.getToolTipText().isEmpty());

  control_.onObjectChanged(pca_);
  ASSERT_EQ(analysis().getComponentAnalysis(), pca_);
  ASSERT_EQ(images().size(), 3u);
  // The model lists the components descending: index 2 is "Component 1".
  EXPECT_EQ(displayed(), (std::vector<QString>{"Component 1", "Component 2", "Component 3"}));
  EXPECT_EQ(row(2), control_.findChild<QWidget*>("contentWidget")->layout()->itemAt(0)->widget());
  EXPECT_FALSE(shaded(row(2)));
  EXPECT_TRUE(shaded(row(1)));
  EXPECT_FALSE(shaded(row(0)));
  EXPECT_EQ(control_.getToolTipText(), "Components: 3");
  ASSERT_NE(control_.getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_EQ(control_.getObjectComboBox()->getCurrentObject()->getId(), pca_->getId());
  // A new analysis starts without a current component.
  EXPECT_EQ(current(), -1);
  EXPECT_EQ(activeRows(), (std::vector<bool>{false, false, false}));

  control_.onObjectChanged(nmf_);
  EXPECT_EQ(displayed(), (std::vector<QString>{"Component 1", "Component 2"}));
  // With two rows index 0 is shaded, with three it was index 1: the shading alternates from the
  // top and does not follow the index.
  EXPECT_FALSE(shaded(row(1)));
  EXPECT_TRUE(shaded(row(0)));
  EXPECT_EQ(control_.getToolTipText(), "Components: 2");

  // The empty entry shows no analysis: no rows, no tool-tip text.
  control_.onObjectChanged(nullptr);
  EXPECT_TRUE(analysis().isNull());
  EXPECT_TRUE(displayed().empty());
  EXPECT_TRUE(control_.findChildren<ComponentAnalysisLegendItem*>().isEmpty());
  EXPECT_TRUE(control_.getToolTipText().isEmpty());
}

TEST_F(ComponentAnalysisControlTest, ArrowsStepTheCurrentComponentAndLeaveTheListAtEitherEnd) {
  control_.onObjectChanged(pca_);
  QSignalSpy currents(&images(), &ModelListBase::currentChanged);
  images().setCurrentIndex(0);
  EXPECT_EQ(currents.count(), 1);
  EXPECT_EQ(activeRows(), (std::vector<bool>{true, false, false}));

  // Component 0 is the bottom row: Down moves the marking up the display.
  QTest::keyClick(&control_, Qt::Key_Down);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(activeRows(), (std::vector<bool>{false, true, false}));
  QTest::keyClick(&control_, Qt::Key_Up);
  QTest::keyClick(&control_, Qt::Key_Up);
  EXPECT_EQ(current(), -1);
  EXPECT_EQ(activeRows(), (std::vector<bool>{false, false, false}));
  // With no current component the key does not start again at the first one.
  QTest::keyClick(&control_, Qt::Key_Down);
  EXPECT_EQ(current(), -1);
  // The current component went to 0, then 1, 0 and -1, which makes four changes; the last Down,
  // pressed with nothing current, adds none.
  EXPECT_EQ(currents.count(), 4);

  // Index 2 is the last, so Down leaves the list instead of wrapping round to 0.
  images().setCurrentIndex(2);
  QTest::keyClick(&control_, Qt::Key_Down);
  EXPECT_EQ(current(), -1);

  // A click on a row makes its component current.
  QTest::mouseClick(row(1), Qt::LeftButton);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(activeRows(), (std::vector<bool>{false, true, false}));

  // Another analysis rebuilds the rows; none stays marked.
  control_.onObjectChanged(nmf_);
  EXPECT_EQ(current(), -1);
  for (ComponentAnalysisLegendItem* item : control_.findChildren<ComponentAnalysisLegendItem*>()) {
    EXPECT_FALSE(item->property("activeLegendItem").toBool());
  }
}

TEST_F(ComponentAnalysisControlTest, AnAnalysisShownByTheModelIsChosenWithoutEchoing) {
  QSignalSpy shown(&analysis(), &ComponentAnalysisModel::componentAnalysisChanged);
  analysis().setComponentAnalysis(nmf_);
  // One signal for the one call: the chooser follows without setting the analysis again.
  EXPECT_EQ(shown.count(), 1);
  ASSERT_NE(control_.getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_EQ(control_.getObjectComboBox()->getCurrentObject()->getId(), nmf_->getId());
  EXPECT_EQ(displayed(), (std::vector<QString>{"Component 1", "Component 2"}));
  EXPECT_EQ(control_.getToolTipText(), "Components: 2");
}

TEST_F(ComponentAnalysisControlTest, HidingAllHidesImagesAndLoadingSpectraTogether) {
  control_.onObjectChanged(pca_);
  button("makeInvisibleButton")->click();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(images().at(i)->getTransparencyModel()->isVisible());
    EXPECT_FALSE(analysis().getSpectrumModels().at(i)->isVisible());
    // The row's button is checked while its component is hidden, so checked is the opposite of
    // visible.
    EXPECT_TRUE(row(i)->findChild<QToolButton*>("visibleButton")->isChecked());
  }
  button("makeVisibleButton")->click();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(images().at(i)->getTransparencyModel()->isVisible());
    EXPECT_TRUE(analysis().getSpectrumModels().at(i)->isVisible());
    EXPECT_FALSE(row(i)->findChild<QToolButton*>("visibleButton")->isChecked());
  }
  // Without an analysis the buttons do nothing.
  control_.onObjectChanged(nullptr);
  button("makeInvisibleButton")->click();
  EXPECT_TRUE(displayed().empty());
}

TEST_F(ComponentAnalysisControlTest, ProjectChangesKeepTheChooserInStep) {
  control_.onObjectChanged(pca_);
  // QPointer turns null when the row is deleted, which tells rebuilt rows from kept ones.
  QPointer<ComponentAnalysisLegendItem> before = row(1);

  // A new analysis joins the chooser; the rows stay.
  const auto added = addPca("Later");
  EXPECT_TRUE(offered(storage_->getObject(added->getId())));
  EXPECT_FALSE(before.isNull());
  EXPECT_EQ(analysis().getComponentAnalysis(), pca_);

  // Another kind of object changes nothing.
  control_.onStorageUpdated(added->getId(), "Region", TavriLabModel::ADDED);
  // The id belongs to a PCA, but the type given in the notice is "Region", and that decides.
  EXPECT_FALSE(before.isNull());

  // The notice is sent without removing the NMF from the storage, which is why the refill further
  // down offers it again.
  control_.onStorageUpdated(nmf_->getId(), "NMF", TavriLabModel::REMOVED);
  EXPECT_FALSE(offered(nmf_));
  EXPECT_FALSE(before.isNull());

  // An attribute region refills the chooser and rebuilds the rows of the shown analysis.
  control_.onStorageUpdated("attribute", "AttributeRegion", TavriLabModel::CHANGED);
  // No event loop runs in between, so the old rows must be deleted within the call; a deferred
  // deletion would leave this pointer set.
  EXPECT_TRUE(before.isNull());
  EXPECT_EQ(analysis().getComponentAnalysis(), pca_);
  EXPECT_EQ(displayed().size(), 3u);
  ASSERT_NE(control_.getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_EQ(control_.getObjectComboBox()->getCurrentObject()->getId(), pca_->getId());
  EXPECT_TRUE(offered(nmf_));

  // Closing the project empties the chooser and the rows.
  model_.clear();
  EXPECT_FALSE(offered(pca_));
  EXPECT_TRUE(displayed().empty());
}

TEST_F(ComponentAnalysisControlTest, FittedBodyHoldsTheRowsAndTheShadedRowIsGrey) {
  control_.onObjectChanged(pca_);
  // Makes component 0 current so that the bottom row has the highlighted background read at the
  // end.
  images().setCurrentIndex(0);
  // The style sheet goes on before anything is measured or drawn, as it can alter both sizes and
  // colours.
  control_.setStyleSheet(tavrilab::Stylesheet().getStylesheet());
  control_.resize(360, 300);
  control_.show();
  control_.toggleExpanded();
  // Heights are read next, so running animations must have ended.
  tavri::test::finishAnimations(&control_);
  int rows = 0;
  for (ComponentAnalysisLegendItem* item : control_.findChildren<ComponentAnalysisLegendItem*>()) {
    rows += item->height();
  }
  const QSize hint = control_.expandedSizeHint();
  // The hint is the button's height, the heights of all rows and 11 more pixels, so it has to grow
  // with the rows.
  EXPECT_EQ(hint.height(), button("makeInvisibleButton")->height() + 11 + rows);
  control_.animateItemsHeight(hint.height() + 20);
  tavri::test::finishAnimations(&control_);

  const QImage picture = control_.grab().toImage();
  // Saving an image does not create folders, so the path is made first; the colour checks use the
  // image in memory, not the file.
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  picture.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/ComponentAnalysisControl.png");
  // Right of each row's widgets lies its bare background: component 2 on top white, component
  // 1 shaded, component 0 current (the light-blue gradient).
  const auto background = [&](int index) {
    ComponentAnalysisLegendItem* item = row(index);
    // The point lies 4 pixels from the row's right edge at half height, and is mapped to the
    // control because the picture covers the whole control.
    return picture.pixelColor(item->mapTo(&control_, QPoint(item->width() - 4, item->height() / 2)));
  };
  EXPECT_EQ(background(2), QColor("#ffffff"));
  EXPECT_EQ(background(1), QColor("#f6f6f6"));
  const QColor bottom = background(0);
  // A gradient has no single colour to compare with, so the check asks for a colour that is not
  // white and has more blue than red.
  EXPECT_NE(bottom, QColor("#ffffff"));
  EXPECT_GT(bottom.blue(), bottom.red());
}

}  // namespace
