#pragma once

class vtkRenderer;
class vtkSlidableColorbar;

/// Renders the renderer's window with stand-ins for what a spatial view's first ion image brings
/// (a colour-mapped image, the colour bar with its sliders and button, the scale bar with its
/// labels) among the renderer's props, then once more without them, before the window shows
/// either frame. The GL programs of those classes (kept per window), the software rasteriser's
/// variants of them for the view's frames and the text tools' glyphs are made then instead of
/// at the first image. The view's own colour bar's sliders and button, if any, are drawn in the
/// first frame as well, as they stand, and its shown scale bar with its labels and bar as over
/// an image instead of a sample, so that their buffers and textures are made then too.
void warmUpFirstImage(vtkRenderer* renderer, vtkSlidableColorbar* colorbar = nullptr);
