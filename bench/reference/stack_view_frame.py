#!/usr/bin/python3
"""Reference for tavri_view_bench StackViewFrame and StackViewNewImage: the same scenes drawn with
VTK's own pipeline.

An image of 400 x 250 pixels of 10 um (values s % 977, jet-like lookup table) as an image
actor, 20 rectangles as line actors of width 2 (and, with "fillings", a translucent image per
rectangle), a 1280 x 800 window on the X server, parallel camera fitted to the scene. For the
new image: the image's scalars switched between two bins, the table's range and a horizontal
scalar bar's title with them, at 661 x 406. Prints one line per variant: name,pixels,regions,
milliseconds per finished frame.
Run: xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/reference/stack_view_frame.py
"""
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401  (the OpenGL back end)
import vtkmodules.vtkInteractionStyle  # noqa: F401
from vtkmodules.vtkCommonCore import vtkLookupTable, vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkImageData, vtkPolyData
from vtkmodules.vtkImagingCore import vtkImageMapToColors
from vtkmodules.vtkRenderingAnnotation import vtkScalarBarActor
from vtkmodules.vtkRenderingCore import (vtkActor, vtkImageActor, vtkPolyDataMapper, vtkRenderWindow,
                                         vtkRenderer)
import vtkmodules.vtkRenderingFreeType  # noqa: F401  (the scalar bar's title)

WIDTH, HEIGHT, REGIONS, SPACING = 400, 250, 20, 10.0


def image(values):
    data = vtkImageData()
    data.SetDimensions(WIDTH, HEIGHT, 1)
    data.SetSpacing(SPACING, SPACING, 1)
    data.GetPointData().SetScalars(numpy_to_vtk(values.ravel(), deep=True))
    return data


def window_of(renderer, width, height):
    """A window of the size given on the renderer, its parallel camera fitted to the scene."""
    renderer.GetActiveCamera().ParallelProjectionOn()
    renderer.ResetCamera()
    window = vtkRenderWindow()
    window.SetSize(width, height)
    window.SetMultiSamples(0)
    window.AlphaBitPlanesOn()
    window.AddRenderer(renderer)
    return window


def scene(fillings):
    renderer = vtkRenderer()
    renderer.GradientBackgroundOn()
    values = (np.arange(WIDTH * HEIGHT) % 977).astype(np.float64)
    table = vtkLookupTable()
    table.SetRange(0, 976)
    table.SetHueRange(0.667, 0)
    table.Build()
    colours = vtkImageMapToColors()
    colours.SetInputData(image(values))
    colours.SetLookupTable(table)
    colours.SetOutputFormatToRGBA()
    actor = vtkImageActor()
    actor.GetMapper().SetInputConnection(colours.GetOutputPort())
    renderer.AddActor(actor)
    band = WIDTH // REGIONS
    columns = np.arange(WIDTH * HEIGHT) % WIDTH
    for r in range(REGIONS):
        x0 = SPACING * r * band - 5
        x1 = x0 + SPACING * band
        y1 = SPACING * HEIGHT - 5
        points = vtkPoints()
        for x, y in ((x0, -5), (x1, -5), (x1, y1), (x0, y1), (x0, -5)):
            points.InsertNextPoint(x, y, 1)
        lines = vtkCellArray()
        lines.InsertNextCell(5)
        for i in range(5):
            lines.InsertCellPoint(i)
        poly = vtkPolyData()
        poly.SetPoints(points)
        poly.SetLines(lines)
        mapper = vtkPolyDataMapper()
        mapper.SetInputData(poly)
        outline = vtkActor()
        outline.SetMapper(mapper)
        outline.GetProperty().SetLineWidth(2)
        outline.GetProperty().SetColor(1, 0, 1)
        renderer.AddActor(outline)
        if fillings:
            inside = ((columns // band) == r).astype(np.float64)
            fill_table = vtkLookupTable()
            fill_table.SetNumberOfTableValues(2)
            fill_table.SetRange(0, 1)
            fill_table.SetTableValue(0, 0, 0, 0, 0)
            fill_table.SetTableValue(1, 1, 0, 1, 0.2)
            fill = vtkImageMapToColors()
            fill.SetInputData(image(inside))
            fill.SetLookupTable(fill_table)
            fill.SetOutputFormatToRGBA()
            fill_actor = vtkImageActor()
            fill_actor.GetMapper().SetInputConnection(fill.GetOutputPort())
            renderer.AddActor(fill_actor)
    return window_of(renderer, 1280, 800)


def new_image_scene():
    """The ion image alone under a horizontal scalar bar with its title, at 661 x 406."""
    renderer = vtkRenderer()
    renderer.GradientBackgroundOn()
    spots = np.arange(WIDTH * HEIGHT)
    bins = ((spots % 977).astype(np.float64), (3 * (spots % 311) + 7).astype(np.float64))
    data = image(bins[0])
    table = vtkLookupTable()
    table.SetHueRange(0.667, 0)
    table.Build()
    colours = vtkImageMapToColors()
    colours.SetInputData(data)
    colours.SetLookupTable(table)
    colours.SetOutputFormatToRGBA()
    actor = vtkImageActor()
    actor.GetMapper().SetInputConnection(colours.GetOutputPort())
    renderer.AddActor(actor)
    bar = vtkScalarBarActor()
    bar.SetLookupTable(table)
    bar.SetOrientationToHorizontal()
    bar.SetNumberOfLabels(0)
    bar.GetPositionCoordinate().SetCoordinateSystemToDisplay()
    bar.GetPosition2Coordinate().SetCoordinateSystemToDisplay()
    bar.SetPosition(661 - 165 - 24, 32)
    bar.SetPosition2(169, 52)
    renderer.AddActor2D(bar)
    window = window_of(renderer, 661, 406)

    def show(k):
        values = bins[k % 2]
        data.GetPointData().SetScalars(numpy_to_vtk(values, deep=True))
        table.SetRange(values.min(), values.max())
        bar.SetTitle(f"Intensity [arb. unit] {100 * (1 + k % 2):.3f} m/z")
    return window, show


def main():
    window, show = new_image_scene()
    for k in range(2):
        show(k)
        window.Render()
        window.WaitForCompletion()
    frames = 0
    start = time.perf_counter()
    while frames < 20 or time.perf_counter() - start < 2:
        show(frames)
        window.Render()
        window.WaitForCompletion()
        frames += 1
    print(f"StackViewNewImage,{WIDTH * HEIGHT},0,{(time.perf_counter() - start) / frames * 1000:.1f}")
    window.Finalize()

    for name, fillings in (("borders", False), ("borders and fillings", True)):
        window = scene(fillings)
        window.Render()
        window.WaitForCompletion()
        frames = 0
        start = time.perf_counter()
        while frames < 20 or time.perf_counter() - start < 2:
            window.Render()
            window.WaitForCompletion()
            frames += 1
        seconds = (time.perf_counter() - start) / frames
        print(f"StackViewFrame {name},{WIDTH * HEIGHT},{REGIONS},{seconds * 1000:.1f}")
        window.Finalize()


if __name__ == "__main__":
    main()
