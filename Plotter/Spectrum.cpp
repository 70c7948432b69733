/*
 * Builds the resolution tree from both vectors first, then constructs the base with it; no other
 * setup is needed.
 */
#include "Plotter/Spectrum.h"

#include "tavri/graphics/SpectrumResolutionTreeBuilder.h"

Spectrum::Spectrum(const boost::numeric::ublas::vector<double>& massAxis,
                   const boost::numeric::ublas::vector<double>& intensities, QObject* parent)
    : AbstractSpectrum(tavri::graphics::buildSpectrumResolutionTree(massAxis, intensities), parent) {}
