// The stack view's first ion image after a project opens: drawn with the GL programs the view
// made while it was idle, and without waking the workers of VTK's thread pool.
#include <QCoreApplication>
#include <QTest>
#include <boost/numeric/interval.hpp>

#include <QVTKOpenGLNativeWidget.h>
#include <tbb/task_scheduler_observer.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkScalarBarActor.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tests/support/GlewCallCount.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

// GLEW's entry point for glLinkProgram, the process's: every context calls through it. Declared
// here as GLEW declares it, as its header must come before any other GL header.
extern "C" void (*__glewLinkProgram)(unsigned int program);
// And those for glGenBuffers and glGenVertexArrays.
extern "C" void (*__glewGenBuffers)(int n, unsigned int* buffers);
extern "C" void (*__glewGenVertexArrays)(int n, unsigned int* arrays);

// The software rasteriser's entry point that finishes each of its shader variants, interposed
// here (the program's symbols are exported, so the driver binds to this one first): every
// variant llvmpipe makes, compiled or found in its cache, passes through it.
namespace {
std::atomic<int> stackViewFirstImageVariantsMade{0};
}  // namespace

extern "C" void* LLVMGetPointerToGlobal(void* engine, void* global) {
  using Next = void* (*)(void*, void*);
  static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "LLVMGetPointerToGlobal"));
  ++stackViewFirstImageVariantsMade;
  return next(engine, global);
}

namespace {

// Counts the programs linked while it lives.
class StackViewFirstImageLinkCount {
public:
  static bool intact() { return Count::intact(); }
  int links() const { return count_.count(); }

private:
  using Count = tavri::test::GlewCallCount<&__glewLinkProgram>;
  Count count_;
};

// Counts the GL buffers and vertex arrays made while it lives, as the link count counts.
class StackViewFirstImageMadeCount {
public:
  static bool intact() { return Buffers::intact() && VertexArrays::intact(); }
  int made() const { return buffers_.count() + vertexArrays_.count(); }

private:
  // Each call adds its n.
  using Buffers = tavri::test::GlewCallCount<&__glewGenBuffers, 0>;
  using VertexArrays = tavri::test::GlewCallCount<&__glewGenVertexArrays, 0>;
  Buffers buffers_;
  VertexArrays vertexArrays_;
};

// Counts the frames of a render window.
class StackViewFirstImageFrames {
public:
  explicit StackViewFirstImageFrames(vtkRenderWindow* window) : window_(window) {
    callback_->SetClientData(this);
    callback_->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
      ++static_cast<StackViewFirstImageFrames*>(self)->frames_;
    });
    observer_ = window_->AddObserver(vtkCommand::EndEvent, callback_);
  }
  ~StackViewFirstImageFrames() { window_->RemoveObserver(observer_); }
  int frames() const { return frames_; }

private:
  vtkRenderWindow* window_;
  vtkNew<vtkCallbackCommand> callback_;
  unsigned long observer_ = 0;
  int frames_ = 0;
};

// Counts TBB's workers entering the arena of the thread that makes it, the one VTK's parallel
// loops started on that thread run in unless they are kept elsewhere.
class StackViewFirstImageWorkerEntries : public tbb::task_scheduler_observer {
public:
  StackViewFirstImageWorkerEntries() { observe(true); }
  ~StackViewFirstImageWorkerEntries() override { observe(false); }
  void on_scheduler_entry(bool worker) override {
    if (worker) ++entries_;
  }
  int entries() const { return entries_; }

private:
  std::atomic<int> entries_{0};
};

// Runs what the event loop has queued, and what that queues in turn, a few rounds deep.
void stackViewFirstImageIdle() {
  for (int round = 0; round < 8; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

class StackViewFirstImage : public testing::Test {
protected:
  // 4 x 3 spots of 10 µm, each its own intensity: a colour-mapped image.
  void SetUp() override { open(4, 3); }

  void open(std::uint64_t columns, std::uint64_t rows) {
    ViewDataCache::instance().clear();
    model_.setStorage(tavri::test::buildRasterProject(folder_.file("p.tvl"), columns, rows, 10));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    colorbar_.setSpectraGroupModel(&model_.getSpectraGroupModel());
    view_.setColorbar(&colorbar_);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    ion_ = model_.getSpectraGroupModel().getMzImageModels().at(0);
    items_.push_back(std::make_unique<MzViewItem>(ion_, &model_, false));
    view_.setItems(items_);
  }

  QVTKOpenGLNativeWidget* renderWidget() { return view_.findChild<QVTKOpenGLNativeWidget*>(); }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  vtkSlidableColorbar colorbar_;
  StackView view_;
  StackView::Items items_;
  MzImageModel* ion_ = nullptr;
};

TEST_F(StackViewFirstImage, LinksNoGlProgram) {
  stackViewFirstImageIdle();
  QVTKOpenGLNativeWidget* widget = renderWidget();
  ASSERT_TRUE(widget->isVisible() && widget->width() > 0 && widget->height() > 0);
  StackViewFirstImageFrames frames(widget->renderWindow());
  int links = 0;
  {
    const StackViewFirstImageLinkCount count;
    // What the side panel's m/z row sets when the user types 100 and presses Return.
    ion_->setMzRange({MzImageModel::Interval(99.5, 100.5)});
    stackViewFirstImageIdle();
    ASSERT_TRUE(count.intact()) << "no context was set up while counting";
    links = count.links();
  }
  ASSERT_GE(frames.frames(), 1) << "the image was drawn";
  EXPECT_EQ(links, 0);
}

// A raster whose sides are no powers of two, as most are.
class StackViewFirstImageOfAnOddRaster : public StackViewFirstImage {
protected:
  void SetUp() override { open(5, 3); }
};

// The rasteriser's shader variants made while `act` runs and the event loop draws what it asked
// for in the view.
int stackViewFirstImageVariantsMadeWhile(QVTKOpenGLNativeWidget* widget, const std::function<void()>& act) {
  const StackViewFirstImageFrames frames(widget->renderWindow());
  const int before = stackViewFirstImageVariantsMade;
  act();
  stackViewFirstImageIdle();
  EXPECT_GE(frames.frames(), 1) << "the view drew";
  return stackViewFirstImageVariantsMade - before;
}

// The first image's translucent texture, of the raster's size, is drawn by a variant the
// opening's warm-up made: its frame makes none, as a region's filling of that size makes none.
TEST_F(StackViewFirstImageOfAnOddRaster, MakesNoRasteriserVariant) {
  QVTKOpenGLNativeWidget* widget = renderWidget();
  ASSERT_TRUE(widget->isVisible() && widget->width() > 0 && widget->height() > 0);
  // The view's warm-up, which the opening queued, drawn in its own frames.
  if (stackViewFirstImageVariantsMadeWhile(widget, [] {}) == 0) GTEST_SKIP() << "the views are not drawn by llvmpipe";
  // What the side panel's m/z row sets when the user types 100 and presses Return.
  EXPECT_EQ(stackViewFirstImageVariantsMadeWhile(
                widget, [this] { ion_->setMzRange({MzImageModel::Interval(99.5, 100.5)}); }),
            0);
}

// The GL buffers and vertex arrays made while `ask` runs and the event loop draws what it asked
// for in the view.
template <typename Ask>
int stackViewFirstImageMadeWhile(QVTKOpenGLNativeWidget* widget, Ask ask) {
  StackViewFirstImageFrames frames(widget->renderWindow());
  const StackViewFirstImageMadeCount count;
  ask();
  stackViewFirstImageIdle();
  EXPECT_TRUE(count.intact()) << "no context was set up while counting";
  EXPECT_GE(frames.frames(), 1) << "the image was drawn";
  return count.made();
}

// Those made for the image a user asks for in a view, its frame included.
int stackViewFirstImageMadeFor(MzImageModel* ion, QVTKOpenGLNativeWidget* widget) {
  // What the side panel's m/z row sets when the user types 100 and presses Return.
  return stackViewFirstImageMadeWhile(widget, [ion] { ion->setMzRange({MzImageModel::Interval(99.5, 100.5)}); });
}

// The first image's frame makes fewer GL buffers and vertex arrays in a view that had its colour
// bar at the opening, as the program's views have, than in one given its bar after the opening's
// warm-up: the bar's sliders and button made theirs in the warm-up's frame.
TEST_F(StackViewFirstImage, MakesTheColourBarsGlBuffersBeforehand) {
  stackViewFirstImageIdle();
  int late = 0;
  {
    tavri::test::TempDir folder;
    TavriLabModel model{"Model", nullptr};
    model.setStorage(tavri::test::buildRasterProject(folder.file("p.tvl"), 4, 3, 10));
    model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
    vtkSlidableColorbar colorbar;
    colorbar.setSpectraGroupModel(&model.getSpectraGroupModel());
    StackView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    MzImageModel* ion = model.getSpectraGroupModel().getMzImageModels().at(0);
    StackView::Items items;
    items.push_back(std::make_unique<MzViewItem>(ion, &model, false));
    view.setItems(items);
    stackViewFirstImageIdle();
    view.setColorbar(&colorbar);
    late = stackViewFirstImageMadeFor(ion, view.findChild<QVTKOpenGLNativeWidget*>());
    EXPECT_TRUE(colorbar.getScalarBar()->GetVisibility()) << "the colour bar shows";
    view.setColorbar(nullptr);
    model.clear();
    model.setStorage(nullptr);
  }
  const int first = stackViewFirstImageMadeFor(ion_, renderWidget());
  EXPECT_TRUE(colorbar_.getScalarBar()->GetVisibility()) << "the colour bar shows";
  EXPECT_LT(first, late);
}

// A window's first ion image makes no more GL buffers and vertex arrays in its frame than the
// image of an item new to a window that showed images before: beside the new item's own quad,
// what every image shows (the scale bar's labels and bar, the colour bar with its sliders and
// button) made its own in the opening's warm-up.
TEST_F(StackViewFirstImage, MakesNoMoreGlBuffersThanANewItemsImageLater) {
  stackViewFirstImageIdle();
  const int first = stackViewFirstImageMadeFor(ion_, renderWidget());
  EXPECT_TRUE(colorbar_.getScalarBar()->GetVisibility()) << "the colour bar shows";
  const int later = stackViewFirstImageMadeWhile(renderWidget(), [this] {
    items_.clear();
    items_.push_back(std::make_unique<MzViewItem>(ion_, &model_, false));
    view_.setItems(items_);
    // The user types a narrower width around the same m/z: a new image of the same bin.
    ion_->setMzRange({MzImageModel::Interval(99.8, 100.2)});
  });
  EXPECT_TRUE(colorbar_.getScalarBar()->GetVisibility()) << "the colour bar shows";
  EXPECT_LE(first, later);
}

// The workers that entered this thread's arena while `act` ran and the event loop drew what it
// asked for in the view.
int stackViewFirstImageWorkersEnteringWhile(QVTKOpenGLNativeWidget* widget, const std::function<void()>& act) {
  EXPECT_TRUE(widget->isVisible() && widget->width() > 0 && widget->height() > 0);
  const StackViewFirstImageFrames frames(widget->renderWindow());
  const StackViewFirstImageWorkerEntries entries;
  act();
  stackViewFirstImageIdle();
  EXPECT_GE(frames.frames(), 1) << "the view drew";
  return entries.entries();
}

// Each frame uploads the image's quad again and takes the range of its four corners through
// VTK's parallel loops: none of them wakes a worker. The test's image is small enough for its
// colours to be mapped on this thread too.
TEST_F(StackViewFirstImage, WakesNoThreadPoolWorker) {
  stackViewFirstImageIdle();
  // What the side panel's m/z row sets when the user types 100 and presses Return.
  EXPECT_EQ(stackViewFirstImageWorkersEnteringWhile(
                renderWidget(), [this] { ion_->setMzRange({MzImageModel::Interval(99.5, 100.5)}); }),
            0);
  // And a narrower width around it: another image of the same bin.
  EXPECT_EQ(stackViewFirstImageWorkersEnteringWhile(
                renderWidget(), [this] { ion_->setMzRange({MzImageModel::Interval(99.8, 100.2)}); }),
            0);
}

TEST_F(StackViewFirstImage, WakesNoThreadPoolWorkerWhenTheWindowIsResized) {
  stackViewFirstImageIdle();
  ion_->setMzRange({MzImageModel::Interval(99.5, 100.5)});
  stackViewFirstImageIdle();
  EXPECT_EQ(stackViewFirstImageWorkersEnteringWhile(
                renderWidget(), [this] { view_.resize(view_.width() + 40, view_.height() + 30); }),
            0);
}

}  // namespace
