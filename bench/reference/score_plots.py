#!/usr/bin/python3
"""Reference for tavri_plots_bench Scores*: VTK's own XY chart and point cloud from Python with
the same 10^5 scores (component c of spot s: (s * (c + 3) * 2654435761) % 1000 + s % 100) at
1280 x 800 on the X server. Chart: one points plot of crosses, plus 100 plots of the regions
(spot s in region s % 100) for the coloured case; select all: the points plot selecting inside
a box. Cloud: 10^5 vertices with RGB scalars inside a cube axes actor. Prints
name,points,plots,milliseconds.

    xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/reference/score_plots.py
"""
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk
import vtkmodules.vtkRenderingContextOpenGL2  # noqa: F401  (the context device)
import vtkmodules.vtkRenderingFreeType  # noqa: F401
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401
from vtkmodules.vtkChartsCore import vtkChart, vtkChartXY, vtkPlotPoints
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkPolyData, vtkTable, vtkVector2f
from vtkmodules.vtkFiltersGeneral import vtkVertexGlyphFilter
from vtkmodules.vtkRenderingAnnotation import vtkCubeAxesActor
from vtkmodules.vtkRenderingCore import vtkActor, vtkPolyDataMapper, vtkRenderer, vtkRenderWindow
from vtkmodules.vtkViewsContext2D import vtkContextView

SPOTS, REGIONS, RUNS = 100000, 100, 5


def scores():
    s = np.arange(SPOTS, dtype=np.uint64)
    return [((s * np.uint64(c + 3) * np.uint64(2654435761)) % np.uint64(1000)).astype(np.float64) + (s % REGIONS)
            for c in range(3)]


def table(x, y):
    t = vtkTable()
    for values, name in ((x, "Component 1"), (y, "Component 2")):
        column = numpy_to_vtk(np.asarray(values, dtype=np.float32), deep=True)
        column.SetName(name)
        t.AddColumn(column)
    return t


def timed(name, plots, work):
    start = time.perf_counter()
    for _ in range(RUNS):
        work()
    print("%s,%d,%d,%.1f" % (name, SPOTS, plots, (time.perf_counter() - start) / RUNS * 1000))


def chart_part(x, y):
    view = vtkContextView()
    view.GetRenderWindow().SetSize(1280, 800)
    chart = vtkChartXY()
    view.GetScene().AddItem(chart)
    region = np.arange(SPOTS) % REGIONS
    tables = [table(x, y)] + [table(x[region == r], y[region == r]) for r in range(REGIONS)]

    def draw(count):
        chart.ClearPlots()
        for t in tables[:count]:
            plot = chart.AddPlot(vtkChart.POINTS)
            plot.SetInputData(t, 0, 1)
            plot.SetMarkerStyle(vtkPlotPoints.CROSS)
        view.GetRenderWindow().Render()
        view.GetRenderWindow().WaitForCompletion()

    draw(1)
    timed("vtk_chart_scores", 1, lambda: draw(1))
    timed("vtk_chart_scores_by_region", 1 + REGIONS, lambda: draw(1 + REGIONS))
    draw(1)
    timed("vtk_chart_select_all", 1,
          lambda: chart.GetPlot(0).SelectPoints(vtkVector2f(-20, -20), vtkVector2f(1120, 1120)))


def cloud_part(x, y, z):
    window = vtkRenderWindow()
    window.SetSize(1280, 800)
    renderer = vtkRenderer()
    window.AddRenderer(renderer)
    axes = vtkCubeAxesActor()
    axes.SetCamera(renderer.GetActiveCamera())
    axes.SetBounds(0, 1100, 0, 1100, 0, 1100)
    renderer.AddActor(axes)
    region = np.arange(SPOTS) % REGIONS

    def draw(colored):
        points = vtkPoints()
        points.SetData(numpy_to_vtk(np.column_stack((x, y, z)), deep=True))
        data = vtkPolyData()
        data.SetPoints(points)
        rgb = np.zeros((SPOTS, 3), dtype=np.uint8)
        rgb[:, 2] = 255
        if colored:
            rgb[:, 0] = (region * 2).astype(np.uint8)
        colors = numpy_to_vtk(rgb, deep=True)
        data.GetPointData().SetScalars(colors)
        glyphs = vtkVertexGlyphFilter()
        glyphs.SetInputData(data)
        mapper = vtkPolyDataMapper()
        mapper.SetInputConnection(glyphs.GetOutputPort())
        actor = vtkActor()
        actor.SetMapper(mapper)
        renderer.RemoveAllViewProps()
        renderer.AddActor(axes)
        renderer.AddActor(actor)
        renderer.ResetCamera()
        window.Render()
        window.WaitForCompletion()

    timed("vtk_cloud_scores", 1, lambda: draw(False))
    timed("vtk_cloud_scores_by_region", 1, lambda: draw(True))


def main():
    x, y, z = scores()
    print("name,points,plots,milliseconds")
    chart_part(x, y)
    cloud_part(x, y, z)


if __name__ == "__main__":
    main()
