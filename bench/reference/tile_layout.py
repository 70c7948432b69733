#!/usr/bin/python3
"""Reference for TileViewLayout50Images: 50 colour-mapped images of 100 x 100 pixels with a
text label each, removed from a renderer, placed in a grid of 8 x 7 tiles and rendered at
1280 x 800, with VTK's Python wrapping. Runs under an X server:
    xvfb-run -a /usr/bin/python3 bench/reference/tile_layout.py
Prints one line: name,images,pixels,threads,seconds per layout."""
import time

import vtk

IMAGES = 50
SIDE = 100
COLUMNS, ROWS = 8, 7
REPEATS = 50


def image_tile(index):
    data = vtk.vtkImageData()
    data.SetDimensions(SIDE, SIDE, 1)
    data.SetSpacing(10, 10, 1)
    data.AllocateScalars(vtk.VTK_DOUBLE, 1)
    values = data.GetPointData().GetScalars()
    for k in range(SIDE * SIDE):
        values.SetValue(k, 1000.0 * k + index)
    table = vtk.vtkLookupTable()
    table.SetRange(0, 1000.0 * SIDE * SIDE)
    table.Build()
    colours = vtk.vtkImageMapToColors()
    colours.SetInputData(data)
    colours.SetLookupTable(table)
    colours.SetOutputFormatToRGBA()
    colours.Update()
    actor = vtk.vtkImageActor()
    actor.GetMapper().SetInputConnection(colours.GetOutputPort())
    label = vtk.vtkTextActor3D()
    label.SetInput("100.0000 m/z +- 0.1 Da")
    return actor, label


def main():
    tiles = [image_tile(i) for i in range(IMAGES)]
    renderer = vtk.vtkRenderer()
    window = vtk.vtkRenderWindow()
    window.SetSize(1280, 800)
    window.AddRenderer(renderer)
    window.Render()

    def layout():
        width = max(a.GetBounds()[1] - a.GetBounds()[0] for a, _ in tiles)
        height = max(a.GetBounds()[3] - a.GetBounds()[2] for a, _ in tiles)
        renderer.RemoveAllViewProps()
        for slot, (actor, label) in enumerate(reversed(tiles)):
            column, row = slot % COLUMNS, slot // COLUMNS
            renderer.AddActor(actor)
            renderer.AddActor(label)
            actor.SetPosition(column * width, (ROWS - row) * height, 0)
            label.SetPosition(column * width, (ROWS - row) * height, 0)
        window.Render()

    layout()
    renderer.ResetCamera()
    start = time.perf_counter()
    for _ in range(REPEATS):
        layout()
    seconds = (time.perf_counter() - start) / REPEATS
    print(f"tile_layout,{IMAGES},{SIDE}x{SIDE},1,{seconds:.6f}")


if __name__ == "__main__":
    main()
