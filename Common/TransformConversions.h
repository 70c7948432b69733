#pragma once

#include <QTransform>

#include "tavri/ms/TransformMatrix.h"

/// The x-y part of a homogeneous 4 × 4 transform as the toolkit's 2-D projective transform;
/// the z row and column have no counterpart and are dropped.
QTransform toQTransform(const tavri::ms::TransformMatrix& matrix);
/// The 2-D transform written into the identity 4 × 4 transform (z row and column stay identity).
tavri::ms::TransformMatrix toTransformMatrix(const QTransform& transform);
