#pragma once

#include <QString>
#include <QStringList>
#include <boost/numeric/interval.hpp>

class vtkColorTransferFunction;
template <class T>
class vtkSmartPointer;

/// The catalogue of named colour maps over the positions 0..255; a name outside it (also ""
/// and "Manual") gives "Jet". Hue and saturation (fractions) shape "Gradient Custom" only.
vtkSmartPointer<vtkColorTransferFunction> makeNamedColorMap(const QString& name, double hue, double saturation);

/// The names offered to the user, in menu order.
QStringList getColorMapNames();

/// The source function over `from` sampled at 256 points onto `to`, clamped; a target of zero
/// width gets two points 1e10 apart.
vtkSmartPointer<vtkColorTransferFunction> rescaleColorTransferFunction(vtkColorTransferFunction* source,
                                                                       const boost::numeric::interval<double>& from,
                                                                       const boost::numeric::interval<double>& to);
