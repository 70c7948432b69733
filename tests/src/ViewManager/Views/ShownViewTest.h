#pragma once

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <vtkRenderWindow.h>

#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"

class TemporaryRegionModel;

namespace tavri::test {

/// What the items of a view test show when they show nothing of their own.
struct NoViewSubject {};

/// A spatial view of 400 × 300 pixels, shown and rendered once before each test, with the items
/// the test hands it and the region models it reports as selected. `Subject` holds what the
/// items show (a project, models): as a base it is made before the items and the view and
/// outlives both. The view's class lends the tests its protected members.
template <typename View, typename Subject = NoViewSubject>
class ShownViewTest : public testing::Test, protected Subject {
protected:
  void SetUp() override {
    ViewDataCache::instance().clear();
    view_.resize(400, 300);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.screenWindow()->Render();
    QObject::connect(&view_, &View::selectedRegionModel,
                     [this](const TemporaryRegionModel* model) { selected_.push_back(model); });
  }

  /// A new item at the end of the list; the view sees it at the next setItems.
  template <typename Item, typename... Arguments>
  Item& emplaceItem(Arguments&&... arguments) {
    items_.push_back(std::make_unique<Item>(std::forward<Arguments>(arguments)...));
    return static_cast<Item&>(*items_.back());
  }

  void send(unsigned long event, int x, int y, const char* keySym = nullptr) {
    sendVtkEvent(view_.interactor(), event, x, y, keySym);
  }

  typename View::Items items_;
  View view_;
  std::vector<const TemporaryRegionModel*> selected_;
};

}  // namespace tavri::test
