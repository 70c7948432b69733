/*
 * Fills a layout's box and transform from a raster's mapper; the pixel lists and runs start empty.
 */
#include "src/ViewManager/ViewItems/SpotRasterLayout.h"

#include "tavri/ms/SpotRasterMapper.h"

SpotRasterLayout::SpotRasterLayout(const tavri::ms::SpotRasterMapper& mapper)
    : width(mapper.getWidth()),
      height(mapper.getHeight()),
      xOrigin(mapper.getX0()),
      yOrigin(mapper.getY0()),
      pixelToWorld(mapper.getPixelToWorld()) {}
