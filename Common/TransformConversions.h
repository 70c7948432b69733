#pragma once

#include <QTransform>

#include "tavri/ms/TransformMatrix.h"

/// The x-y part of a homogeneous 4 × 4 transform as the toolkit's 2-D projective transform;
/// the z row and column have no counterpart and are dropped.
QTransform toQTransform(const tavri::ms::TransformMatrix& matrix);
/// The 2-D transform written into the identity 4 × 4 transform (z row and column stay identity).
tavri::ms::TransformMatrix toTransformMatrix(const QTransform& transform);
/// From a picture's own coordinates (a pixmap item's, a painter's: pixel (i, j) covers
/// [i, i + 1] × [j, j + 1]) to the pixel coordinates of a project's images, in which a pixel's
/// centre is its position (pixel (i, j) at (i, j)), as the views draw them and the import
/// stores them: half a pixel back along both axes.
tavri::ms::TransformMatrix pictureToPixelCentres();
