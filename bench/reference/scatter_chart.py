#!/usr/bin/python3
"""Reference for tavri_plots_bench ScatterRedraw and ScatterSelectAll: VTK's own XY chart from
Python with the same plots: 10^5 points in 100 point plots (crosses), one line, 100 closed
ellipse outlines of 65 points, at 1280 x 800 on the X server. Redraw: the plots rebuilt from
their tables and the frame finished; select all: every point plot selecting inside a box.
Prints name,points,plots,milliseconds.

    xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/reference/scatter_chart.py
"""
import math
import time

import numpy as np
from vtkmodules.util.numpy_support import numpy_to_vtk
import vtkmodules.vtkRenderingContextOpenGL2  # noqa: F401  (the context device)
import vtkmodules.vtkRenderingFreeType  # noqa: F401
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401
from vtkmodules.vtkChartsCore import vtkChart, vtkChartXY, vtkPlotPoints
from vtkmodules.vtkCommonDataModel import vtkTable, vtkVector2f
from vtkmodules.vtkViewsContext2D import vtkContextView

POINTS, REGIONS = 100000, 100


def table(x, y, names):
    t = vtkTable()
    for values, name in ((x, names[0]), (y, names[1])):
        column = numpy_to_vtk(np.asarray(values, dtype=np.float32), deep=True)
        column.SetName(name)
        t.AddColumn(column)
    return t


def build(chart, tables):
    chart.ClearPlots()
    for index, t in enumerate(tables):
        kind = vtkChart.POINTS if index < REGIONS else vtkChart.LINE
        plot = chart.AddPlot(kind)
        plot.SetInputData(t, 0, 1)
        if kind == vtkChart.POINTS:
            plot.SetMarkerStyle(vtkPlotPoints.CROSS)


def main():
    p = np.arange(POINTS, dtype=np.uint64)
    region = p % REGIONS
    x = ((p * np.uint64(2654435761)) % np.uint64(1000)).astype(np.float64) + region
    y = 0.5 * x + ((p * np.uint64(40503)) % np.uint64(300)).astype(np.float64)
    tables = [table(x[region == r], y[region == r], ("X-Axis", "Points")) for r in range(REGIONS)]
    tables.append(table([0, 1100], [0, 700], ("X-Axis", "Line")))
    t = np.linspace(0, 2 * math.pi, 65)
    for r in range(REGIONS):
        cx, cy = x[region == r].mean(), y[region == r].mean()
        tables.append(table(cx + 600 * np.cos(t), cy + 250 * np.sin(t), ("Ellipse-X-Axis", "Ellipse-Y-Axis")))

    view = vtkContextView()
    view.GetRenderWindow().SetSize(1280, 800)
    chart = vtkChartXY()
    view.GetScene().AddItem(chart)
    build(chart, tables)
    view.GetRenderWindow().Render()

    print("name,points,plots,milliseconds")
    runs = 5
    start = time.perf_counter()
    for _ in range(runs):
        build(chart, tables)
        view.GetRenderWindow().Render()
        view.GetRenderWindow().WaitForCompletion()
    print("vtk_chart_redraw,%d,%d,%.1f" % (POINTS, len(tables), (time.perf_counter() - start) / runs * 1000))

    low, high = vtkVector2f(-20, -20), vtkVector2f(1140, 860)
    start = time.perf_counter()
    for _ in range(runs):
        for index in range(REGIONS):
            chart.GetPlot(index).SelectPoints(low, high)
        view.GetRenderWindow().Render()
        view.GetRenderWindow().WaitForCompletion()
    print("vtk_chart_select_all,%d,%d,%.1f" % (POINTS, REGIONS, (time.perf_counter() - start) / runs * 1000))


if __name__ == "__main__":
    main()
