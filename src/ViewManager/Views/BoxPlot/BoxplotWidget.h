#pragma once

#include <QRect>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class BoxRow;
class BoxplotGraphView;
class BoxplotModel;
class QGraphicsScene;
class QImage;
class TavriLabModel;
namespace Ui {
class BoxplotWidget;
}
namespace tavri::ms {
class Bookmark;
class MetaInformation;
}  // namespace tavri::ms

/// The tab "Intensity Box Plot": one box per pair of a shown m/z image and a region, the
/// images in rows and the regions in columns (or swapped). The user zooms and pans, selects
/// the spots outside the quantiles and makes a region without them, and saves pictures of the
/// plot. Changes of the models while the tab is hidden are drawn when it is shown again.
class BoxplotWidget : public QWidget {
  Q_OBJECT

public:
  explicit BoxplotWidget(QWidget* parent = nullptr);
  ~BoxplotWidget() override;

  /// Binds the plot once; the box plot model takes the central model's quantiles at once and
  /// follows their changes.
  void setModel(TavriLabModel* model, BoxplotModel* boxplotModel);

  /// The images are in the rows unless "Swap axes" is checked.
  bool isImagesInRow() const;
  /// The rows in the scene, top to bottom, and the label of each.
  const std::vector<BoxRow*>& getRows() const { return rows_; }
  const QStringList& getRowLabels() const { return rowLabels_; }
  /// The labels under the boxes of one row: region names with the images in rows, else m/z labels.
  QStringList getColumnLabels(std::size_t row) const;
  BoxplotGraphView* getView() const;
  /// The part of the view a picture shows: the viewport and the labels beside and below it,
  /// (W + 150) × (H + 50) for a W × H viewport, in viewport coordinates.
  QRect getPictureArea() const;

  /// Writes the group "BoxplotWidget" and, with boxes shown, a PNG picture of the plot.
  void saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info);
  /// Reads the group "BoxplotWidget"; while hidden and not forced only when the tab is shown
  /// next (the latest restore wins). Unreadable values are logged and skipped.
  void restoreBookmark(const tavri::ms::MetaInformation& info, bool force);

public Q_SLOTS:
  void onSceneSelectionChanged();
  void onModelChanged();
  void takeScreenshot();
  void resetZoom();
  void copyPlotToClipboard();
  void swapAxes();
  void removeSpots();
  void redraw();
  void clear();

protected:
  /// Draws what changed while the tab was hidden, or applies the restore that waited for it.
  void showEvent(QShowEvent* event) override;

private:
  /// Boxes point at the model's entries: the scene goes before any of them does.
  void onEntriesAboutToBeDeleted();
  /// A plot still shown as `resetZoom` fitted it is fitted to the new size: also the first
  /// fit, made when the tab was shown but before it was laid out.
  void onViewportResized();
  /// The picture area rendered onto white at the given size, keeping its aspect ratio.
  QImage renderPicture(int width, int height) const;

  TavriLabModel* model_ = nullptr;
  BoxplotModel* boxplotModel_ = nullptr;
  std::unique_ptr<Ui::BoxplotWidget> ui_;
  QGraphicsScene* scene_ = nullptr;
  std::vector<BoxRow*> rows_;
  bool redrawPending_ = true;
  bool restorePending_ = false;
  std::unique_ptr<tavri::ms::MetaInformation> pendingBookmark_;
  QStringList rowLabels_;
  bool fitted_ = false;
  QTransform fittedTransform_;
};
