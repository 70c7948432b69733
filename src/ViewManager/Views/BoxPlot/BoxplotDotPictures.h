#pragma once

class QImage;

/// The three dot pictures of the box plot.
enum class BoxplotDot { INSIDE, OUTSIDE, SELECTED };

/// A 250 × 250 picture of a filled circle in the dot's colour ("#1e90ff" at alpha 40 inside
/// the quantiles, "#f08080" at 120 outside, "#ff6347" opaque when selected), made once per
/// process and only scaled when drawn.
const QImage& boxplotDotPicture(BoxplotDot dot);
