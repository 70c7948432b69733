"""The program's own pictograms: one small SVG drawing per compiled-in still image.

Each drawing shows what its command does or what its object is (a folder that opens, a floppy
disk, a spectrum, a raster of spots, a region outline, ...), in full colour on a transparent
32 x 32 canvas, in the palette of the classic freedesktop icon themes, so that the drawings sit
well beside the theme's icons where the program takes those. No drawing is a letter on a tile.
Only the logo with the program's name carries text.

The SVGs keep to what Qt's SVG renderer draws (SVG Tiny 1.2: paths, basic shapes, linear
gradients, opacity, dashes).
"""

# Tango palette: light, middle and dark shade of each hue.
BUTTER = ("#fce94f", "#edd400", "#c4a000")
ORANGE = ("#fcaf3e", "#f57900", "#ce5c00")
CHOCOLATE = ("#e9b96e", "#c17d11", "#8f5902")
CHAMELEON = ("#8ae234", "#73d216", "#4e9a06")
SKY = ("#729fcf", "#3465a4", "#204a87")
PLUM = ("#ad7fa8", "#75507b", "#5c3566")
SCARLET = ("#ef2929", "#cc0000", "#a40000")
ALUMINIUM = ("#eeeeec", "#d3d7cf", "#babdb6", "#888a85", "#555753", "#2e3436")
WHITE = "#ffffff"
# A heat map from low to high, as an ion image shows it.
HEAT = ("#2c105c", "#711f81", "#b63679", "#ee605e", "#fdae78", "#fcfdbf")


def svg(body, width=32, height=32, defs=""):
    defs = "<defs>%s</defs>" % defs if defs else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>\n'
            % (width, height, width, height, defs, body))


def gradient(ident, top, bottom, x1=0, y1=0, x2=0, y2=1):
    return ('<linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
            % (ident, x1, y1, x2, y2, top, bottom))


def path(d, fill="none", stroke="none", width=1.0, extra=""):
    return '<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"%s/>' % (
        d, fill, stroke, width, extra)


def rect(x, y, w, h, fill="none", stroke="none", width=1.0, rx=0, extra=""):
    return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" stroke-width="%g"%s/>' % (
        x, y, w, h, rx, fill, stroke, width, extra)


def circle(cx, cy, r, fill="none", stroke="none", width=1.0, extra=""):
    return '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"%s/>' % (
        cx, cy, r, fill, stroke, width, extra)


def line(x1, y1, x2, y2, stroke, width=1.0, extra=""):
    return '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" stroke-linecap="round"%s/>' % (
        x1, y1, x2, y2, stroke, width, extra)


def polyline(points, stroke, width=1.5, fill="none", extra=""):
    text = " ".join("%g,%g" % p for p in points)
    return '<polyline points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"%s/>' % (
        text, fill, stroke, width, extra)


def polygon(points, fill, stroke="none", width=1.0, extra=""):
    text = " ".join("%g,%g" % p for p in points)
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linejoin="round"%s/>' % (
        text, fill, stroke, width, extra)


def group(body, transform):
    return '<g transform="%s">%s</g>' % (transform, body)


DASHED = ' stroke-dasharray="2,1.5"'

# --- Parts that several drawings share ------------------------------------------------------


def badge_plus(cx=24.5, cy=24.5):
    return (circle(cx, cy, 6.5, CHAMELEON[1], CHAMELEON[2], 1) +
            path("M%g %gh7M%g %gv7" % (cx - 3.5, cy, cx, cy - 3.5), stroke=WHITE, width=2.2))


def badge_minus(cx=24.5, cy=24.5):
    return circle(cx, cy, 6.5, SCARLET[1], SCARLET[2], 1) + path("M%g %gh7" % (cx - 3.5, cy), stroke=WHITE, width=2.2)


def badge_cross(cx=24.5, cy=24.5, r=6.5):
    d = r * 0.45
    return (circle(cx, cy, r, SCARLET[1], SCARLET[2], 1) +
            path("M%g %gL%g %gM%g %gL%g %g" % (cx - d, cy - d, cx + d, cy + d, cx + d, cy - d, cx - d, cy + d),
                 stroke=WHITE, width=2))


def badge_check(cx=24.5, cy=24.5):
    return (circle(cx, cy, 6.5, CHAMELEON[1], CHAMELEON[2], 1) +
            path("M%g %gl2.5 2.5l4.5-5" % (cx - 3.5, cy), stroke=WHITE, width=2))


def badge_warning(cx=24.5, cy=24.5):
    return (polygon([(cx, cy - 6.5), (cx + 7, cy + 6), (cx - 7, cy + 6)], BUTTER[0], BUTTER[2], 1) +
            line(cx, cy - 2.5, cx, cy + 1.5, ALUMINIUM[5], 1.8) + circle(cx, cy + 4, 0.9, ALUMINIUM[5]))


def badge_disk(cx=24, cy=24):
    x, y = cx - 6, cy - 6
    return (rect(x, y, 12, 12, SKY[1], SKY[2], 1, 1.5) + rect(x + 2.5, y + 1, 7, 4, WHITE) +
            rect(x + 3, y + 7.5, 6, 4.5, ALUMINIUM[1]))


def badge_reset(cx=24.5, cy=24.5):
    return (circle(cx, cy, 6.5, WHITE, SKY[2], 1) +
            path("M%g %ga3.5 3.5 0 1 0 1.2-2.6" % (cx - 3.5, cy), stroke=SKY[1], width=1.8) +
            polygon([(cx - 4.6, cy - 5), (cx - 1.2, cy - 3.2), (cx - 4.4, cy - 1)], SKY[1]))


def page(x=6, y=3, w=20, h=26, lines=True):
    fold = 6
    body = path("M%g %gh%gl%g %gv%gh%gz" % (x, y, w - fold, fold, fold, h - fold, -w), WHITE, ALUMINIUM[3], 1)
    body += path("M%g %gv%gh%g" % (x + w - fold, y, fold, fold), ALUMINIUM[1], ALUMINIUM[3], 1)
    if lines:
        for k in range(4):
            body += line(x + 3.5, y + 10 + 3.5 * k, x + w - 4, y + 10 + 3.5 * k, ALUMINIUM[2], 1.2)
    return body


def folder(open_=False):
    back = path("M3 8.5h9l2 2.5h14.5v15.5h-25.5z", CHOCOLATE[0], CHOCOLATE[2], 1)
    if open_:
        front = path("M5.5 14h24.5l-3.5 12.5h-24z", BUTTER[0], BUTTER[2], 1)
        sheet = rect(6, 10.5, 19, 6, WHITE, ALUMINIUM[3], 0.8)
        return back + sheet + front
    front = path("M3 13h25.5v13.5h-25.5z", BUTTER[0], BUTTER[2], 1)
    return back + front


def arrow_shape(direction, fill, stroke, cx=16, cy=16, size=1.0):
    # An arrow pointing up around (0, 0), turned for the direction.
    points = [(0, -11), (10, 0), (4, 0), (4, 10), (-4, 10), (-4, 0), (-10, 0)]
    angle = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    return group(polygon(points, fill, stroke, 1 / size),
                 "translate(%g %g) rotate(%d) scale(%g)" % (cx, cy, angle, size))


def chevron(direction, colour, cx=16, cy=16, double=False):
    angle = {"up": 0, "right": 90, "down": 180, "left": 270}[direction]
    body = path("M-7 4L0 -3L7 4", stroke=colour, width=3.2)
    if double:
        body = path("M-7 0L0 -7L7 0M-7 8L0 1L7 8", stroke=colour, width=3)
    return group(body, "translate(%g %g) rotate(%d)" % (cx, cy, angle))


def magnifier(cx=13, cy=13, r=8.5, inner=""):
    return (line(cx + r * 0.7, cy + r * 0.7, 28, 28, ALUMINIUM[5], 4.5) +
            line(cx + r * 0.7, cy + r * 0.7, 28, 28, ALUMINIUM[3], 2.5) +
            circle(cx, cy, r, "#dbe9f7", ALUMINIUM[4], 2.2) + inner)


def axes(x0=4, y0=27, x1=28, y1=4, colour=ALUMINIUM[4]):
    return path("M%g %gV%gH%g" % (x0, y1, y0, x1), stroke=colour, width=1.5)


SPECTRUM = [(4, 26), (7, 25), (8.5, 16), (10, 25), (13, 24), (15, 6), (17, 24), (20, 25), (21.5, 13),
            (23, 25), (26, 25.5), (28, 25)]


def spectrum(colour=SKY[1], points=SPECTRUM, width=1.6, with_axes=True):
    return (axes() if with_axes else "") + polyline(points, colour, width)


def sticks(colour=SKY[1], heights=((8, 15), (11, 20), (15, 6), (19, 17), (22, 12), (25, 21))):
    body = axes()
    for x, top in heights:
        body += line(x, 26.2, x, top, colour, 2)
    return body


def band(x0, x1, colour=ORANGE[0], opacity=0.55, y0=4, y1=27):
    return rect(x0, y0, x1 - x0, y1 - y0, colour, extra=' opacity="%g"' % opacity)


def raster(x, y, columns, rows, cell, colours, gap=0.0, stroke=None):
    body = ""
    for row in range(rows):
        for column in range(columns):
            colour = colours[(row * columns + column) % len(colours)]
            body += rect(x + column * cell, y + row * cell, cell - gap, cell - gap, colour)
    if stroke:
        body += rect(x, y, columns * cell - gap, rows * cell - gap, stroke=stroke, width=1)
    return body


ION_IMAGE = [HEAT[0], HEAT[1], HEAT[2], HEAT[1],
             HEAT[1], HEAT[3], HEAT[4], HEAT[2],
             HEAT[2], HEAT[4], HEAT[5], HEAT[3],
             HEAT[0], HEAT[2], HEAT[3], HEAT[1]]


LABEL_MAP = [SKY[0], SKY[0], CHAMELEON[0], CHAMELEON[0],
             SKY[0], ORANGE[0], ORANGE[0], CHAMELEON[0],
             ORANGE[0], ORANGE[0], ORANGE[0], CHAMELEON[0],
             PLUM[0], PLUM[0], ORANGE[0], CHAMELEON[0]]


def ion_image(x=4, y=4, cell=6, colours=ION_IMAGE):
    """A framed map of 4 x 4 spots: an ion image, or with LABEL_MAP a segmentation."""
    return raster(x, y, 4, 4, cell, colours, stroke=ALUMINIUM[5])


REGION = "M6 12 L13 5 L24 7 L27 17 L20 27 L9 25 L4 18 Z"


def region(fill=SKY[0], stroke=SKY[2], opacity=0.75, dots=True):
    body = path(REGION, fill, stroke, 1.6, ' fill-opacity="%g"' % opacity)
    if dots:
        for x, y in ((6, 12), (13, 5), (24, 7), (27, 17), (20, 27), (9, 25), (4, 18)):
            body += rect(x - 1.5, y - 1.5, 3, 3, WHITE, stroke, 1)
    return body


def eye(open_=True, cx=16, cy=16):
    outline = "M%g %gQ%g %g %g %gQ%g %g %g %gZ" % (cx - 13, cy, cx, cy - 11, cx + 13, cy, cx, cy + 11, cx - 13, cy)
    if open_:
        return (path(outline, WHITE, ALUMINIUM[5], 1.5) + circle(cx, cy, 5, SKY[1], SKY[2], 1) +
                circle(cx, cy, 2.2, ALUMINIUM[5]) + circle(cx - 1.5, cy - 1.8, 1.1, WHITE))
    return (path("M%g %gQ%g %g %g %g" % (cx - 13, cy - 1, cx, cy + 10, cx + 13, cy - 1), stroke=ALUMINIUM[4], width=1.8) +
            "".join(line(cx + dx, cy + 3.6 + abs(dx) * -0.15, cx + dx * 1.35, cy + 7.5, ALUMINIUM[4], 1.4)
                    for dx in (-8, -3, 3, 8)))


def padlock(closed=True):
    shackle = ("M10 15V10a6 6 0 0 1 12 0V15" if closed else "M10 15V10a6 6 0 0 1 12 0V11")
    shift = "" if closed else ' transform="translate(7 -2)"'
    return (path(shackle, stroke=ALUMINIUM[3], width=3, extra=shift) +
            rect(7, 14.5, 18, 13, BUTTER[1], CHOCOLATE[2], 1.2, 2) + circle(16, 20, 2, CHOCOLATE[2]) +
            rect(15.2, 20.5, 1.6, 4, CHOCOLATE[2]))


def star(fill, stroke, cx=16, cy=16, r=12):
    import math
    points = []
    for k in range(10):
        radius = r if k % 2 == 0 else r * 0.42
        angle = math.pi / 2 + k * math.pi / 5
        points.append((round(cx + radius * math.cos(angle), 2), round(cy - radius * math.sin(angle), 2)))
    return polygon(points, fill, stroke, 1.4)


def cog(cx=16, cy=16, r=11, fill=ALUMINIUM[2], stroke=ALUMINIUM[4]):
    import math
    points = []
    teeth = 8
    for k in range(teeth * 4):
        angle = 2 * math.pi * k / (teeth * 4)
        radius = r if (k % 4) in (1, 2) else r * 0.75
        points.append((round(cx + radius * math.cos(angle), 2), round(cy + radius * math.sin(angle), 2)))
    return polygon(points, fill, stroke, 1.2) + circle(cx, cy, r * 0.3, WHITE, stroke, 1.2)


def curved_arrow(clockwise, colour=SKY[1], dark=SKY[2], cx=16, cy=16, r=9):
    # Three quarters of a circle with a head at its end.
    if clockwise:
        arc = "M%g %gA%g %g 0 1 1 %g %g" % (cx + r, cy, r, r, cx, cy - r)
        head = [(cx - 1, cy - r - 4.5), (cx + 5, cy - r), (cx - 1, cy - r + 4.5)]
    else:
        arc = "M%g %gA%g %g 0 1 0 %g %g" % (cx - r, cy, r, r, cx, cy - r)
        head = [(cx + 1, cy - r - 4.5), (cx - 5, cy - r), (cx + 1, cy - r + 4.5)]
    return path(arc, stroke=dark, width=4.5) + path(arc, stroke=colour, width=2.5) + polygon(head, colour, dark, 1)


def trash():
    return (rect(7, 9, 18, 3, ALUMINIUM[2], ALUMINIUM[4], 1, 1) + rect(13, 6, 6, 3, stroke=ALUMINIUM[4], width=1.2) +
            path("M8.5 12h15l-1.5 15h-12z", ALUMINIUM[1], ALUMINIUM[4], 1.2) +
            "".join(line(x, 15, x + (x - 16) * 0.1, 24, ALUMINIUM[3], 1.5) for x in (12.5, 16, 19.5)))


def cross(colour=SCARLET[1], dark=SCARLET[2], size=9, cx=16, cy=16, width=5):
    d = "M%g %gL%g %gM%g %gL%g %g" % (cx - size, cy - size, cx + size, cy + size, cx + size, cy - size, cx - size, cy + size)
    return path(d, stroke=dark, width=width + 2) + path(d, stroke=colour, width=width)


def check(colour=CHAMELEON[1], dark=CHAMELEON[2]):
    d = "M6 17l6.5 6.5L26 9"
    return path(d, stroke=dark, width=7) + path(d, stroke=colour, width=4.5)


def disk():
    return (path("M4 4h21l3 3v21h-24z", SKY[1], SKY[2], 1.2) + rect(9, 4.5, 13, 8, WHITE, ALUMINIUM[3], 0.8) +
            rect(18, 6, 2.5, 5, SKY[2]) + rect(8, 17, 16, 11, ALUMINIUM[0], ALUMINIUM[3], 0.8) +
            line(10.5, 20.5, 21.5, 20.5, ALUMINIUM[2], 1.2) + line(10.5, 24, 21.5, 24, ALUMINIUM[2], 1.2))


def camera():
    return (rect(3, 10, 26, 17, ALUMINIUM[4], ALUMINIUM[5], 1.2, 2.5) + rect(10, 6.5, 9, 4.5, ALUMINIUM[4], ALUMINIUM[5], 1) +
            circle(16, 18.5, 6.5, ALUMINIUM[1], ALUMINIUM[5], 1.2) + circle(16, 18.5, 4, SKY[1], SKY[2], 1) +
            circle(14.8, 17.3, 1.2, WHITE) + rect(23, 12.5, 3.5, 2, BUTTER[0]))


def clipboard():
    return (rect(6, 5, 20, 24, CHOCOLATE[1], CHOCOLATE[2], 1.2, 2) + rect(9, 9, 14, 17, WHITE, ALUMINIUM[3], 0.8) +
            rect(12, 3, 8, 5, ALUMINIUM[2], ALUMINIUM[4], 1, 1.5) +
            "".join(line(11, 13 + 3.5 * k, 21, 13 + 3.5 * k, ALUMINIUM[2], 1.2) for k in range(3)))


def copy_pages():
    return page(4, 3, 16, 20, lines=False) + page(12, 9, 16, 20)


def table():
    body = rect(3, 5, 26, 22, WHITE, ALUMINIUM[4], 1.2) + rect(3, 5, 26, 5, SKY[0], ALUMINIUM[4], 1.2)
    for y in (14.5, 19, 23.5):
        body += line(3.5, y, 28.5, y, ALUMINIUM[2], 1)
    for x in (11.5, 20):
        body += line(x, 5.5, x, 26.5, ALUMINIUM[3], 1)
    return body


def palette():
    body = path("M16 4C8 4 3 9.5 3 16s5 12 11 12c2 0 2.5-1.5 1.5-3s0-3.5 2-3.5H22c4 0 7-3 7-7C29 8.5 23.5 4 16 4z",
                CHOCOLATE[0], CHOCOLATE[2], 1.2)
    for (x, y), colour in zip(((9, 15), (11.5, 9.5), (17.5, 8), (23, 11.5)),
                              (SCARLET[1], BUTTER[1], CHAMELEON[1], SKY[1])):
        body += circle(x, y, 2.6, colour, ALUMINIUM[5], 0.6)
    return body


def tag(fill=BUTTER[0], stroke=CHOCOLATE[2]):
    return path("M4 6.5V15l13 13 11-11L15 4H6.5z", fill, stroke, 1.4) + circle(9.5, 9.5, 2.3, WHITE, stroke, 1.2)


def funnel():
    return path("M3.5 5h25l-9.5 11v10l-6 3V16z", SKY[0], SKY[2], 1.4) + line(6, 7.5, 26, 7.5, WHITE, 1, ' opacity="0.7"')


def bookmark(fill=SCARLET[1], dark=SCARLET[2]):
    return path("M9 3h14v26l-7-6-7 6z", fill, dark, 1.3) + line(12, 6, 12, 20, WHITE, 1, ' opacity="0.5"')


def cylinder(fill=SKY[0], dark=SKY[2]):
    return (path("M5 8v16c0 2.8 5 5 11 5s11-2.2 11-5V8", fill, dark, 1.3) +
            path("M5 16c0 2.8 5 5 11 5s11-2.2 11-5", stroke=dark, width=1) +
            '<ellipse cx="16" cy="8" rx="11" ry="5" fill="%s" stroke="%s" stroke-width="1.3"/>' % (ALUMINIUM[0], dark))


def photo():
    return (rect(3, 5, 26, 22, WHITE, ALUMINIUM[4], 1.2, 1) + rect(5, 7, 22, 18, "#9fc6ec") +
            polygon([(5, 25), (13, 13), (19, 21), (22, 17), (27, 25)], CHAMELEON[2]) + circle(22, 11.5, 2.8, BUTTER[0]))


def film():
    body = rect(3, 7, 26, 18, ALUMINIUM[5], ALUMINIUM[5], 1, 1.5)
    for x in range(5, 29, 4):
        body += rect(x, 8.5, 2, 2, WHITE) + rect(x, 21.5, 2, 2, WHITE)
    return body + rect(6, 12, 9, 8, SKY[0]) + rect(17, 12, 9, 8, SKY[0])


def cube(fill_front=SKY[0], fill_top="#c6daf0", fill_side=SKY[1], stroke=SKY[2], x=5, y=9, s=15, d=7, wire=False):
    front = [(x, y + d), (x + s, y + d), (x + s, y + d + s), (x, y + d + s)]
    top = [(x, y + d), (x + d, y), (x + d + s, y), (x + s, y + d)]
    side = [(x + s, y + d), (x + d + s, y), (x + d + s, y + s), (x + s, y + d + s)]
    if wire:
        return (polygon(front, "none", stroke, 1.4) + polygon(top, "none", stroke, 1.4) + polygon(side, "none", stroke, 1.4) +
                path("M%g %gv%gh%gM%g %gl%g %g" % (x + d, y, s, s, x + d, y + s, -d, d), stroke=stroke, width=1, extra=DASHED))
    return polygon(front, fill_front, stroke, 1.2) + polygon(top, fill_top, stroke, 1.2) + polygon(side, fill_side, stroke, 1.2)


def layer(y, fill, stroke=SKY[2]):
    return polygon([(3, y + 5), (13, y), (29, y), (19, y + 5)], fill, stroke, 1.1, ' fill-opacity="0.9"')


def crosshair(colour=SCARLET[1]):
    return (circle(16, 16, 8, stroke=colour, width=1.8) + line(16, 3, 16, 11, colour, 1.8) + line(16, 21, 16, 29, colour, 1.8) +
            line(3, 16, 11, 16, colour, 1.8) + line(21, 16, 29, 16, colour, 1.8) + circle(16, 16, 1.5, colour))


def colour_bar(x=11, y=3, w=10, h=26, ticks=True):
    defs = ('<linearGradient id="bar" x1="0" y1="1" x2="0" y2="0">' +
            "".join('<stop offset="%g" stop-color="%s"/>' % (k / 5.0, c) for k, c in enumerate(HEAT)) + '</linearGradient>')
    body = rect(x, y, w, h, "url(#bar)", ALUMINIUM[5], 1)
    if ticks:
        for k in range(5):
            body += line(x + w + 1, y + 1 + k * (h - 2) / 4.0, x + w + 4, y + 1 + k * (h - 2) / 4.0, ALUMINIUM[5], 1.2)
    return body, defs


def checkerboard(x=4, y=4, size=24, cells=4):
    body = rect(x, y, size, size, WHITE, ALUMINIUM[4], 1)
    step = size / cells
    for row in range(cells):
        for column in range(cells):
            if (row + column) % 2:
                body += rect(x + column * step, y + row * step, step, step, ALUMINIUM[2])
    return body


def peaks_bars(x0, x1, colour, y=13, height=6):
    return rect(x0, y, x1 - x0, height, colour, ALUMINIUM[5], 1, 1, ' fill-opacity="0.85"')


def sort_bars(widths):
    return "".join(rect(14, 5 + 6 * k, w, 3.5, ALUMINIUM[3], rx=1) for k, w in enumerate(widths))


def calendar():
    return (rect(12, 5, 17, 17, WHITE, ALUMINIUM[4], 1.2, 1.5) + rect(12, 5, 17, 5, SCARLET[1], SCARLET[2], 1.2, 1.5) +
            raster(14.5, 12.5, 4, 2, 3.3, [ALUMINIUM[2]], gap=1.2))


def tree_line(d):
    return svg('<path d="%s" fill="none" stroke="%s" stroke-width="1"/>' % (d, ALUMINIUM[3]))


def threshold_line(y=14):
    return line(3, y, 29, y, SCARLET[1], 1.6, ' stroke-dasharray="3,2"')


def interval_pair(mode):
    # Two intervals on an m/z axis; the highlighted part is what the operation keeps.
    body = axes(x0=3, y0=27, x1=29, y1=27)
    a = (4, 19)
    b = (12, 28)
    keep = {"join": [(4, 28)], "minus": [(4, 12)], "intersect": [(12, 19)]}[mode]
    body += rect(a[0], 8, a[1] - a[0], 8, "none", SKY[2], 1.2, extra=DASHED)
    body += rect(b[0], 14, b[1] - b[0], 8, "none", ORANGE[2], 1.2, extra=DASHED)
    for x0, x1 in keep:
        body += rect(x0, 23, x1 - x0, 3, CHAMELEON[1], CHAMELEON[2], 0.8)
    return body


def arrow_right_small(x, y, colour=CHAMELEON[1], dark=CHAMELEON[2]):
    return polygon([(x, y - 2.5), (x + 5, y - 2.5), (x + 5, y - 5.5), (x + 11, y), (x + 5, y + 5.5), (x + 5, y + 2.5), (x, y + 2.5)],
                   colour, dark, 1)


def logo(x=0, y=0, size=32):
    scale = size / 32.0
    body = (rect(1.5, 1.5, 29, 29, "url(#logo)", SKY[2], 1.2, 6) + raster(6, 15, 5, 2, 4, ["#ffffff"], gap=1.2) +
            polyline([(5, 26), (9, 25.5), (11, 18), (13, 25.5), (16, 25), (18, 6), (20, 25), (23, 25.5), (25, 14), (27, 26)],
                     BUTTER[0], 2))
    return group(body, "translate(%g %g) scale(%g)" % (x, y, scale)), gradient("logo", SKY[0], SKY[2])


# --- The drawings -----------------------------------------------------------------------------


def drawings():
    d = {}

    # Menus
    d["Menus/New"] = svg(page() + star(BUTTER[0], CHOCOLATE[1], 24, 8, 6.5))
    d["Menus/AzUp"] = svg(arrow_shape("up", SKY[1], SKY[2], 7, 16, 0.55) + sort_bars([5, 9, 13, 16]))
    d["Menus/AzDown"] = svg(arrow_shape("down", SKY[1], SKY[2], 7, 16, 0.55) + sort_bars([16, 13, 9, 5]))
    d["Menus/CalendarUp"] = svg(arrow_shape("up", SKY[1], SKY[2], 6, 18, 0.5) + calendar() + sort_bars([0]) +
                                rect(14, 25, 15, 3, ALUMINIUM[3], rx=1))
    d["Menus/CalendarDown"] = svg(arrow_shape("down", SKY[1], SKY[2], 6, 16, 0.5) + calendar() +
                                  rect(14, 25, 8, 3, ALUMINIUM[3], rx=1))
    d["Menus/Edit"] = svg(page(4, 3, 18, 24) + path("M27 7l3 3-13 13-4.5 1.5L14 20z", BUTTER[0], CHOCOLATE[2], 1.2) +
                          path("M12.5 24.5l1.5-4.5 3 3z", ALUMINIUM[5]))
    d["Menus/Help"] = svg(circle(16, 16, 13, SKY[1], SKY[2], 1.3) +
                          path("M11.5 12.5a4.5 4.5 0 1 1 6.5 4c-1.5 .8-2 1.6-2 3.2v.8", stroke=WHITE, width=3.2) +
                          circle(16, 24.5, 1.9, WHITE))
    d["Menus/Menu"] = svg("".join(rect(5, y, 22, 4, ALUMINIUM[4], rx=1.5) for y in (7, 14, 21)))
    d["Menus/Open"] = svg(folder(open_=True))
    d["Menus/Save"] = svg(disk())
    d["Menus/About"] = svg(circle(16, 16, 13, SKY[1], SKY[2], 1.3) + circle(16, 9.5, 2.2, WHITE) +
                           rect(13.8, 13.5, 4.4, 11, WHITE, rx=1))
    d["Menus/Check"] = svg(check())
    d["Menus/UseVisibleRegion"] = svg(region(opacity=0.5, dots=False) + group(eye(True), "translate(8 8) scale(0.5)"))
    d["Menus/ResourceCenter"] = svg(path("M16 8C12 5 7 5 3 6v19c4-1 9-1 13 2 4-3 9-3 13-2V6c-4-1-9-1-13 2z",
                                         WHITE, SKY[2], 1.3) + line(16, 8, 16, 27, SKY[2], 1.2) +
                                    polygon([(20, 12), (26, 16), (20, 20)], SCARLET[1], SCARLET[2], 1) +
                                    "".join(line(6, 11 + 4 * k, 13, 10.5 + 4 * k, ALUMINIUM[2], 1.2) for k in range(3)))
    d["Menus/OpenRecent"] = svg(folder(open_=True) + circle(24, 8, 6, WHITE, SKY[2], 1.3) +
                                path("M24 4.8V8l2.5 1.5", stroke=SKY[2], width=1.5))
    for direction in ("Up", "Down", "Left", "Right"):
        d["Menus/Scroll" + direction] = svg(chevron(direction.lower(), ALUMINIUM[4]))
    d["Menus/DoubleUp"] = svg(chevron("up", ALUMINIUM[4], double=True))
    d["Menus/DoubleDown"] = svg(chevron("down", ALUMINIUM[4], double=True))
    d["Menus/Delete"] = svg(trash())
    d["Menus/Export"] = svg(page(3, 3, 18, 26) + arrow_shape("right", CHAMELEON[1], CHAMELEON[2], 23, 18, 0.62))
    d["Menus/Import"] = svg(page(11, 3, 18, 26) + arrow_shape("right", SKY[1], SKY[2], 10, 18, 0.62))
    d["Menus/Parameter"] = svg("".join(line(4, y, 28, y, ALUMINIUM[3], 2) + rect(x - 2.5, y - 4, 5, 8, SKY[0], SKY[2], 1.2, 1.5)
                                       for x, y in ((10, 8), (21, 16), (14, 24))))
    d["Menus/DropDown"] = svg(polygon([(9, 12), (23, 12), (16, 21)], ALUMINIUM[4]))
    d["Menus/RegionBorder"] = svg(path(REGION, "none", PLUM[2], 3.5))
    d["Menus/RegionFilling"] = svg(path(REGION, PLUM[0]))
    d["Menus/ColorByRegion"] = svg(path("M6 12 L13 5 L16 16 L4 18 Z", SCARLET[0], ALUMINIUM[5], 1) +
                                   path("M13 5 L24 7 L27 17 L16 16 Z", CHAMELEON[0], ALUMINIUM[5], 1) +
                                   path("M4 18 L16 16 L27 17 L20 27 L9 25 Z", SKY[0], ALUMINIUM[5], 1))
    d["Menus/ExclamationMark"] = svg(polygon([(16, 3), (30, 28), (2, 28)], BUTTER[0], BUTTER[2], 1.5) +
                                     line(16, 11, 16, 19.5, ALUMINIUM[5], 3.2) + circle(16, 24, 1.8, ALUMINIUM[5]))

    # Registration
    d["Registration/Pin"] = svg(path("M16 30C16 30 6 18 6 12a10 10 0 0 1 20 0c0 6-10 18-10 18z", SCARLET[1], SCARLET[2], 1.3) +
                                circle(16, 12, 4, WHITE))
    flip_up_down = (polygon([(8, 13), (24, 13), (16, 4)], SKY[1], SKY[2], 1.2) +
                    polygon([(8, 19), (24, 19), (16, 28)], "none", SKY[2], 1.2, DASHED) +
                    line(3, 16, 29, 16, ALUMINIUM[4], 1.2, DASHED))
    flip_left_right = group(flip_up_down, "rotate(-90 16 16)")
    d["Registration/FlipVertical"] = svg(flip_up_down)
    d["Registration/FlipUpDown"] = svg(flip_up_down)
    d["Registration/FlipHorizontal"] = svg(flip_left_right)
    d["Registration/FlipLeftRight"] = svg(flip_left_right)
    d["Registration/RotateLeft"] = svg(rect(11, 11, 10, 10, ALUMINIUM[1], ALUMINIUM[4], 1) + curved_arrow(False))
    d["Registration/RotateRight"] = svg(rect(11, 11, 10, 10, ALUMINIUM[1], ALUMINIUM[4], 1) + curved_arrow(True))
    d["Registration/Grayscale"] = svg(raster(4, 4, 4, 4, 6, ["#000000", "#444444", "#888888", "#cccccc",
                                                             "#444444", "#888888", "#cccccc", "#ffffff"],
                                             stroke=ALUMINIUM[5]))

    # TaskWidget
    d["TaskWidget/Error"] = svg(badge_cross(16, 16, 13))
    d["TaskWidget/Queue"] = svg(path("M8 3h16M8 29h16", stroke=CHOCOLATE[2], width=2.5) +
                                path("M10 4c0 7 5 8 5 12s-5 5-5 12h12c0-7-5-8-5-12s5-5 5-12z", WHITE, ALUMINIUM[4], 1.2) +
                                path("M12 27c1-4 3-5 4-6 1 1 3 2 4 6z", BUTTER[1]) + path("M13 9h6l-3 4z", BUTTER[1]))
    d["TaskWidget/Cancelled"] = svg(circle(16, 16, 12, WHITE, ALUMINIUM[4], 3) + line(8, 24, 24, 8, ALUMINIUM[4], 3))
    d["TaskWidget/Processing"] = svg(cog(fill=SKY[0], stroke=SKY[2]))
    d["TaskWidget/Success"] = svg(circle(16, 16, 13, CHAMELEON[1], CHAMELEON[2], 1.3) +
                                  path("M9 16.5l5 5 9-10", stroke=WHITE, width=3.5))
    d["TaskWidget/SuccessWithWarning"] = svg(circle(14, 14, 11.5, CHAMELEON[1], CHAMELEON[2], 1.3) +
                                             path("M8 14.5l4.5 4.5 7.5-8.5", stroke=WHITE, width=3) + badge_warning(24, 24))

    # StorageObjects: the kinds of stored objects, with badges for adding and discarding.
    spot = raster(4, 4, 3, 3, 8, [ALUMINIUM[1]], gap=1.5) + rect(12, 12, 6.5, 6.5, ORANGE[1], ORANGE[2], 1)
    spectra_group = ion_image()
    mz_range = axes() + band(8, 11) + band(14, 17) + band(20.5, 23.5) + polyline(SPECTRUM, SKY[1], 1.6)
    labels = ion_image(colours=LABEL_MAP)
    region_body = region()
    bookmark_body = bookmark()
    spectrum_body = spectrum()
    project = cylinder()
    optical = photo()
    objects = {"Spot": spot, "SpectraGroup": spectra_group, "MzRange": mz_range, "Labels": labels, "Region": region_body,
               "Bookmark": bookmark_body, "Spectrum": spectrum_body, "Project": project, "OpticalImage": optical}
    for name, body in objects.items():
        d["StorageObjects/" + name] = svg(body)
    for name in ("Project", "Bookmark", "MzRange", "Labels", "Region"):
        d["StorageObjects/%sAdd" % name] = svg(objects[name] + badge_plus())
    for name in ("OpticalImage", "MzRange", "SpectraGroup", "Region", "Spot", "Spectrum", "Labels"):
        d["StorageObjects/%sDiscard" % name] = svg(objects[name] + badge_minus())
    d["StorageObjects/ClassificationModel"] = svg(
        "".join(circle(x, y, 2.4, SCARLET[1], SCARLET[2], 0.8) for x, y in ((6, 8), (10, 5), (8, 14), (13, 10), (5, 19))) +
        "".join(circle(x, y, 2.4, SKY[1], SKY[2], 0.8) for x, y in ((20, 24), (26, 20), (24, 27), (18, 18), (27, 12))) +
        line(4, 28, 28, 4, ALUMINIUM[5], 1.8, ' stroke-dasharray="3,2"'))
    d["StorageObjects/ComponentAnalysis"] = svg(
        "".join(circle(x, y, 1.6, ALUMINIUM[3]) for x, y in ((8, 22), (11, 19), (13, 21), (15, 16), (17, 18), (19, 13),
                                                             (21, 15), (23, 10), (12, 15), (20, 19), (9, 18), (24, 14))) +
        path("M16 16L27 6", stroke=SCARLET[1], width=2.5) + polygon([(28.5, 4.5), (22.5, 6), (27, 10.5)], SCARLET[1]) +
        path("M16 16L11 10.5", stroke=SKY[1], width=2.5) + polygon([(9.5, 8.5), (14, 10), (11, 13)], SKY[1]))
    d["StorageObjects/Unknown"] = svg(rect(4, 4, 24, 24, WHITE, ALUMINIUM[3], 1.5, 3, ' stroke-dasharray="3,2"') +
                                      path("M12 12.5a4 4 0 1 1 5.7 3.6c-1.2.7-1.7 1.4-1.7 2.8v.6", stroke=ALUMINIUM[4], width=2.6) +
                                      circle(16, 23, 1.6, ALUMINIUM[4]))

    # Importer
    d["Importer/PreferredSource"] = svg(star(BUTTER[0], CHOCOLATE[1]))
    d["Importer/FallbackSource"] = svg(circle(16, 16, 11, "none", WHITE, 7) +
                                       path("M16 5a11 11 0 0 1 11 11M16 27A11 11 0 0 1 5 16", stroke=SCARLET[1], width=7) +
                                       circle(16, 16, 14.5, stroke=ALUMINIUM[3], width=1) + circle(16, 16, 7.5, stroke=ALUMINIUM[3], width=1))

    # Common
    d["Common/Cog"] = svg(cog())
    d["Common/Run"] = svg(circle(16, 16, 13, CHAMELEON[1], CHAMELEON[2], 1.3) + polygon([(12, 9), (23, 16), (12, 23)], WHITE))
    logo_body, logo_defs = logo()
    d["Common/Logo"] = svg(logo_body, defs=logo_defs)
    text_logo, text_defs = logo(4, 4.5, 52)
    d["Common/LogoWithText"] = svg(text_logo + '<text x="66" y="41" font-family="DejaVu Sans" font-size="27" '
                                   'font-weight="bold" fill="%s">Tavri Lab</text>' % SKY[2], 227, 61, text_defs)
    d["Common/Close"] = svg(rect(5, 3, 15, 26, CHOCOLATE[1], CHOCOLATE[2], 1.2) + path("M5 3l9 3v26l-9-3z", CHOCOLATE[0], CHOCOLATE[2], 1) +
                            circle(11.5, 17, 1.2, ALUMINIUM[5]) + arrow_right_small(18, 16, SCARLET[1], SCARLET[2]))
    d["Common/Mouse"] = svg(rect(8, 4, 16, 24, ALUMINIUM[0], ALUMINIUM[4], 1.4, 8) + line(16, 4.5, 16, 13, ALUMINIUM[4], 1.2) +
                            line(8.5, 13, 23.5, 13, ALUMINIUM[4], 1.2) + rect(14.5, 7, 3, 4.5, SKY[1], rx=1.5))
    d["Common/Cancel"] = svg(cross())
    d["Common/Circles"] = svg(circle(12, 12, 8, SCARLET[0], SCARLET[2], 1.2, ' fill-opacity="0.6"') +
                              circle(20, 12, 8, SKY[0], SKY[2], 1.2, ' fill-opacity="0.6"') +
                              circle(16, 19.5, 8, CHAMELEON[0], CHAMELEON[2], 1.2, ' fill-opacity="0.6"'))

    # Toolbars
    for direction, colours in (("Up", SKY), ("Down", SKY), ("Left", CHAMELEON), ("Right", CHAMELEON)):
        d["Toolbars/" + direction] = svg(arrow_shape(direction.lower(), colours[1], colours[2]))
    d["Toolbars/Tag"] = svg(tag())
    d["Toolbars/Auto"] = svg(path("M5 27L21 11", stroke=ALUMINIUM[5], width=4) + path("M5 27L21 11", stroke=CHOCOLATE[1], width=2.4) +
                             star(BUTTER[0], CHOCOLATE[2], 23, 9, 7) +
                             "".join(circle(x, y, 1.2, BUTTER[1]) for x, y in ((12, 6), (28, 17), (17, 3))))
    d["Toolbars/Copy"] = svg(copy_pages())
    d["Toolbars/Plus"] = svg(path("M16 5v22M5 16h22", stroke=CHAMELEON[2], width=7.5) + path("M16 5v22M5 16h22", stroke=CHAMELEON[1], width=5))
    d["Toolbars/Minus"] = svg(path("M5 16h22", stroke=SCARLET[2], width=7.5) + path("M5 16h22", stroke=SCARLET[1], width=5))
    d["Toolbars/Clear"] = svg(path("M14 27l-9-9L18 5l9 9z", "#f5b4c0", SCARLET[2], 1.3) + path("M14 27l-9-9 5-5 9 9z", ALUMINIUM[0], SCARLET[2], 1.3) +
                              line(14, 28, 29, 28, ALUMINIUM[4], 1.5))
    d["Toolbars/Clipboard"] = svg(clipboard())
    d["Toolbars/ZoomIn"] = svg(magnifier(inner=path("M9 13h8M13 9v8", stroke=SKY[2], width=2.5)))
    d["Toolbars/ZoomOut"] = svg(magnifier(inner=path("M9 13h8", stroke=SKY[2], width=2.5)))
    d["Toolbars/ZoomReset"] = svg(magnifier(inner=path("M8.5 11.5v-3h3M14.5 8.5h3v3M17.5 14.5v3h-3M11.5 17.5h-3v-3",
                                                        stroke=SKY[2], width=1.6)))
    d["Toolbars/Filter"] = svg(funnel())
    d["Toolbars/Search"] = svg(magnifier())
    d["Toolbars/Unselect"] = svg(rect(3, 5, 22, 18, "none", ALUMINIUM[4], 1.5, extra=' stroke-dasharray="3,2"') + badge_cross(24, 23))
    d["Toolbars/ColorDialog"] = svg(palette())
    d["Toolbars/ResetRotation"] = svg(polygon([(16, 8), (24, 16), (16, 24), (8, 16)], ALUMINIUM[1], ALUMINIUM[4], 1) +
                                      rect(11, 11, 10, 10, "none", SKY[2], 1.2, extra=DASHED) + curved_arrow(False, r=10.5))
    d["Toolbars/ReportTable"] = svg(table())
    d["Toolbars/ClearText"] = svg(circle(16, 16, 10, ALUMINIUM[3]) + path("M12 12l8 8M20 12l-8 8", stroke=WHITE, width=2.4))
    d["Toolbars/Screenshot"] = svg(camera())
    d["Toolbars/Visible"] = svg(eye(True))
    d["Toolbars/Invisible"] = svg(eye(False))

    # MzRangeTable: the stars of favourite m/z values, in colour and in the grey of old marks.
    d["MzRangeTable/FilledStar"] = svg(star(BUTTER[0], CHOCOLATE[1]))
    d["MzRangeTable/EmptyStar"] = svg(star("none", CHOCOLATE[1]))
    d["MzRangeTable/FilledStarOld"] = svg(star(ALUMINIUM[2], ALUMINIUM[4]))
    d["MzRangeTable/EmptyStarOld"] = svg(star("none", ALUMINIUM[4]))

    # Plotter
    d["Plotter/AboveThreshold"] = svg(axes() + polyline(SPECTRUM, ALUMINIUM[3], 1.4) + threshold_line() +
                                      path("M13.6 14L15 6l1.4 8z", CHAMELEON[1], CHAMELEON[2], 1) + arrow_shape("up", CHAMELEON[1], CHAMELEON[2], 26, 8, 0.35))
    d["Plotter/BelowThreshold"] = svg(axes() + rect(4.8, 14, 23.2, 12.2, SKY[0], extra=' opacity="0.45"') +
                                      polyline(SPECTRUM, ALUMINIUM[4], 1.4) + threshold_line() +
                                      arrow_shape("down", SKY[1], SKY[2], 26, 8, 0.35))
    d["Plotter/ThresholdToggle"] = svg(spectrum(ALUMINIUM[4]) + threshold_line(12))
    d["Plotter/IntervalPrevious"] = svg(axes() + band(20, 25) + polyline(SPECTRUM, SKY[1], 1.4) +
                                        arrow_shape("left", CHAMELEON[1], CHAMELEON[2], 11, 10, 0.45))
    d["Plotter/IntervalNext"] = svg(axes() + band(7, 12) + polyline(SPECTRUM, SKY[1], 1.4) +
                                    arrow_shape("right", CHAMELEON[1], CHAMELEON[2], 21, 10, 0.45))
    d["Plotter/SelectionJoinPeaks"] = svg(interval_pair("join"))
    d["Plotter/SelectionMinusPeaks"] = svg(interval_pair("minus"))
    d["Plotter/SelectionIntersectPeaks"] = svg(interval_pair("intersect"))
    d["Plotter/SelectCursor"] = svg(path("M16 3v26M3 16h26", stroke=WHITE, width=3.5) + path("M16 3v26M3 16h26", stroke=ALUMINIUM[5], width=1.5) +
                                    rect(19, 19, 8, 8, ORANGE[0], ORANGE[2], 1, extra=' fill-opacity="0.7"'))
    d["Plotter/NoCursor"] = svg(path("M8 4v20l5-5 4 9 3-1.5-4-8.5h7z", WHITE, ALUMINIUM[5], 1.3) + circle(23, 23, 6, "none", SCARLET[1], 2) +
                                line(19, 27, 27, 19, SCARLET[1], 2))
    d["Plotter/MzRangeData"] = svg(sticks(ORANGE[1]) + rect(17, 3, 12, 11, WHITE, ALUMINIUM[4], 1) +
                                   "".join(line(19, 6 + 2.6 * k, 27, 6 + 2.6 * k, ALUMINIUM[3], 1) for k in range(3)))
    d["Plotter/Locked"] = svg(padlock(True))
    d["Plotter/Unlocked"] = svg(padlock(False))
    d["Plotter/SelectionToSpatialView"] = svg(rect(3, 4, 8, 24, ORANGE[0], ORANGE[2], 1, extra=' fill-opacity="0.7"') +
                                              arrow_right_small(11.5, 16) + ion_image(23, 11, 2.5) + rect(23, 11, 7, 10, "none"))
    d["Plotter/MzRangeToSpatialView"] = svg(rect(2, 4, 4, 24, ORANGE[0], ORANGE[2], 1, extra=' fill-opacity="0.7"') +
                                            rect(7, 4, 4, 24, ORANGE[0], ORANGE[2], 1, extra=' fill-opacity="0.7"') +
                                            arrow_right_small(12, 16) + raster(23.5, 5, 2, 2, 3, ION_IMAGE[5:9]) +
                                            raster(23.5, 17, 2, 2, 3, ION_IMAGE[9:13]))
    d["Plotter/SelectionToRange"] = svg(axes() + band(12, 18) + polyline(SPECTRUM, SKY[1], 1.4) + badge_plus())
    d["Plotter/CompareMode"] = svg(spectrum(SKY[1]) + polyline([(4, 26), (7, 24), (8.5, 12), (10, 24), (13, 23), (15, 14), (17, 23),
                                                                (20, 24), (21.5, 7), (23, 24), (28, 25)], SCARLET[1], 1.6))
    d["Plotter/Variances"] = svg(axes() + path("M4 24L7 23L8.5 12L10 23L13 22L15 3L17 22L20 23L21.5 9L23 23L28 23V27H4Z", SKY[0],
                                                extra=' opacity="0.55"') + polyline(SPECTRUM, SKY[2], 1.5))
    d["Plotter/Skyline"] = svg(axes() + path("M4.8 26V19H8V10H12V14H14V5H18V12H21V8H25V17H28V26Z", SKY[0], SKY[2], 1.2,
                                             ' fill-opacity="0.6"'))
    d["Plotter/Discard"] = svg(spectrum(ALUMINIUM[3]) + badge_cross())
    d["Plotter/AutoZoom"] = svg(spectrum(SKY[1]) + path("M26 4v16", stroke=CHAMELEON[2], width=2) +
                                polygon([(26, 2), (29, 7), (23, 7)], CHAMELEON[2]) + polygon([(26, 22), (29, 17), (23, 17)], CHAMELEON[2]))
    d["Plotter/MeanSpectrum"] = svg(axes() + polyline([(4, 25), (8.5, 12), (10, 25), (15, 9), (17, 24), (21.5, 15), (23, 25), (28, 25)],
                                                      ALUMINIUM[2], 1.2) +
                                    polyline([(4, 26), (8.5, 19), (10, 25), (15, 4), (17, 24), (21.5, 11), (23, 25), (28, 25)],
                                             ALUMINIUM[2], 1.2) + polyline(SPECTRUM, CHAMELEON[2], 2))
    d["Plotter/GelView"] = svg(rect(3, 4, 26, 24, ALUMINIUM[5], rx=1.5) +
                               "".join(rect(5, 6 + 5.4 * row, 22, 3.6, "url(#gel)") for row in range(4)),
                               defs='<linearGradient id="gel" x1="0" y1="0" x2="1" y2="0">' +
                               "".join('<stop offset="%g" stop-color="%s"/>' % (o, c) for o, c in
                                       ((0, "#333333"), (0.2, "#f0f0f0"), (0.3, "#444444"), (0.45, "#999999"), (0.55, "#333333"),
                                        (0.7, "#ffffff"), (0.8, "#333333"), (1, "#666666"))) + '</linearGradient>')
    d["Plotter/IndicatorCross"] = svg(crosshair())

    # TreeView: the branch lines and arrows of the trees, drawn as the style sheet places them.
    d["TreeView/VLine"] = tree_line("M16.5 0V32")
    d["TreeView/BranchMore"] = tree_line("M16.5 0V32M16.5 16.5H32")
    d["TreeView/BranchEnd"] = tree_line("M16.5 0V16.5H32")
    d["TreeView/BranchOpen"] = svg(polygon([(9, 12), (23, 12), (16, 21)], ALUMINIUM[4]))
    d["TreeView/BranchClosed"] = svg(polygon([(12, 9), (21, 16), (12, 23)], ALUMINIUM[4]))
    d["TreeView/BranchNoChild"] = svg(circle(16, 16, 3, ALUMINIUM[3]))

    # SpatialView
    d["SpatialView/Axes"] = svg(path("M8 24H28", stroke=SCARLET[1], width=2.2) + polygon([(29, 24), (24, 21), (24, 27)], SCARLET[1]) +
                                path("M8 24V4", stroke=CHAMELEON[2], width=2.2) + polygon([(8, 3), (5, 8), (11, 8)], CHAMELEON[2]) +
                                path("M8 24L19 13", stroke=SKY[1], width=2.2) + polygon([(20.5, 11.5), (14.5, 13.5), (18.5, 17.5)], SKY[1]))
    d["SpatialView/Clip"] = svg(cube() + polygon([(2, 20), (14, 14), (30, 14), (18, 20)], SCARLET[0], SCARLET[2], 1, ' fill-opacity="0.7"'))
    d["SpatialView/Slice"] = svg(cube(wire=True) + polygon([(9, 24), (16, 17), (16, 3), (9, 10)], ORANGE[0], ORANGE[2], 1.2,
                                                           ' fill-opacity="0.85"'))
    d["SpatialView/Slices"] = svg(layer(20, HEAT[3]) + layer(13, HEAT[4]) + layer(6, SKY[0]))
    d["SpatialView/Crop"] = svg(path("M9 3v20h20M3 9h20v20", stroke=ALUMINIUM[5], width=2.8) + rect(11, 11, 10, 10, SKY[0], extra=' opacity="0.6"'))
    d["SpatialView/Link"] = svg(group(rect(-11, -4.5, 13, 9, "none", ALUMINIUM[4], 3, 4.5) + rect(-2, -4.5, 13, 9, "none", SKY[1], 3, 4.5),
                                      "translate(16 16) rotate(-45)"))
    d["SpatialView/Undo"] = svg(path("M9 13h11a7 7 0 0 1 0 14h-6", stroke=BUTTER[2], width=5) + path("M9 13h11a7 7 0 0 1 0 14h-6", stroke=BUTTER[0], width=3) +
                                polygon([(2, 13), (10, 5.5), (10, 20.5)], BUTTER[0], BUTTER[2], 1.2))
    d["SpatialView/TileView"] = svg("".join(group(ion_image(0, 0, 3), "translate(%g %g)" % (x, y)) for x in (3, 17) for y in (3, 17)))
    d["SpatialView/Movie"] = svg(film())
    d["SpatialView/ParallelProjection"] = svg(cube() + path("M3 5h8M3 9h8", stroke=ALUMINIUM[4], width=1.2))
    d["SpatialView/Background"] = svg(rect(3, 4, 26, 24, "url(#bg)", ALUMINIUM[5], 1.2, 2) + rect(9, 10, 14, 12, HEAT[3], ALUMINIUM[5], 1),
                                      defs=gradient("bg", "#6f8fb9", "#1b2433"))
    d["SpatialView/MiniMap"] = svg(rect(3, 4, 26, 24, WHITE, ALUMINIUM[4], 1.2) + ion_image(15, 16, 3) +
                                   rect(17, 18, 7, 6, "none", SCARLET[1], 1.5) + rect(5, 6, 8, 6, ALUMINIUM[1]))
    d["SpatialView/SelectionToPlotter"] = svg(raster(2, 9, 3, 3, 4, [HEAT[2], HEAT[4], HEAT[3]], stroke=ALUMINIUM[5]) +
                                              rect(6, 13, 4, 4, "none", SKY[2], 1.5) + arrow_right_small(15, 16) +
                                              polyline([(25, 26), (26.5, 12), (28, 26), (29.5, 20)], SKY[1], 1.5))
    d["SpatialView/Invert"] = svg(circle(16, 16, 12, WHITE, ALUMINIUM[5], 1.5) + path("M16 4a12 12 0 0 1 0 24z", ALUMINIUM[5]))
    d["SpatialView/LinearTransparencyDisabled"] = svg(checkerboard() + rect(4, 4, 24, 24, SKY[1], extra=' opacity="0.55"'))
    d["SpatialView/LinearTransparencyEnabled"] = svg(checkerboard() + rect(4, 4, 24, 24, "url(#ramp)"),
                                                     defs='<linearGradient id="ramp" x1="0" y1="0" x2="1" y2="0"><stop offset="0" '
                                                     'stop-color="%s" stop-opacity="0"/><stop offset="1" stop-color="%s"/></linearGradient>'
                                                     % (SKY[1], SKY[1]))
    bar, bar_defs = colour_bar()
    d["SpatialView/Colorbar"] = svg(bar, defs=bar_defs)
    d["SpatialView/SaveOverlay"] = svg(rect(2, 3, 22, 19, WHITE, ALUMINIUM[4], 1.2) + ion_image(4, 5, 3.7) +
                                       path("M8 8h9l3 7-5 4H7z", PLUM[0], PLUM[2], 1, ' fill-opacity="0.6"') + badge_disk())
    d["SpatialView/ShowSpots"] = svg("".join(circle(7 + 6 * c, 7 + 6 * r, 2, SKY[1]) for c in range(4) for r in range(4)))
    d["SpatialView/Polygon"] = svg(path("M5 14L12 4L25 8L22 22L9 26Z", PLUM[0], PLUM[2], 1.6, ' fill-opacity="0.45"') +
                                   "".join(rect(x - 2, y - 2, 4, 4, WHITE, PLUM[2], 1) for x, y in ((5, 14), (12, 4), (25, 8), (22, 22), (9, 26))) +
                                   path("M29 16l2 2-9 9-3 1 1-3z", BUTTER[0], CHOCOLATE[2], 1))
    d["SpatialView/ScaleBar"] = svg(rect(3, 12, 26, 8, WHITE, ALUMINIUM[5], 1.2) + rect(3, 12, 6.5, 8, ALUMINIUM[5]) +
                                    rect(16, 12, 6.5, 8, ALUMINIUM[5]) + path("M3 25v3M16 25v3M29 25v3", stroke=ALUMINIUM[5], width=1.4))
    d["SpatialView/MergeLabels"] = svg(rect(3, 3, 9, 9, SKY[0], SKY[2], 1) + rect(3, 20, 9, 9, CHAMELEON[0], CHAMELEON[2], 1) +
                                       path("M12 7.5h4v17h-4M16 16h4", stroke=ALUMINIUM[4], width=1.6) + rect(20, 11, 10, 10, ORANGE[0], ORANGE[2], 1))
    d["SpatialView/BoundingBox"] = svg(cube(wire=True))
    hot = [HEAT[0], HEAT[1], HEAT[1], HEAT[0], HEAT[1], HEAT[2], HEAT[5], HEAT[1], HEAT[1], HEAT[2], HEAT[2], HEAT[1],
           HEAT[0], HEAT[1], HEAT[1], HEAT[0]]
    d["SpatialView/HotSpotRemovalApply"] = svg(raster(3, 3, 4, 4, 5.5, hot, stroke=ALUMINIUM[5]) +
                                               circle(17.7, 11.2, 4.2, "none", BUTTER[0], 1.5) + badge_check())
    d["SpatialView/HotSpotRemovalReset"] = svg(raster(3, 3, 4, 4, 5.5, hot, stroke=ALUMINIUM[5]) + badge_reset())
    d["SpatialView/Histogram"] = svg(axes() + "".join(rect(x, 27 - h, 3.2, h, SKY[0], SKY[2], 0.8)
                                                      for x, h in ((6, 5), (10, 12), (14, 20), (18, 14), (22, 8), (26, 3))))
    d["SpatialView/SwapAxes"] = svg(path("M5 27V7M5 27H25", stroke=ALUMINIUM[4], width=2) + polygon([(5, 4), (2, 9), (8, 9)], ALUMINIUM[4]) +
                                    polygon([(28, 27), (23, 24), (23, 30)], ALUMINIUM[4]) +
                                    path("M11 8a13 13 0 0 1 13 13", stroke=SKY[1], width=2.2) + polygon([(24, 24), (21, 19), (27, 19)], SKY[1]) +
                                    polygon([(8, 8), (13, 5), (13, 11)], SKY[1]))
    d["SpatialView/Warning"] = d["Menus/ExclamationMark"]
    d["SpatialView/Transparency"] = svg(checkerboard() + circle(16, 16, 9, SCARLET[0], SCARLET[2], 1.2, ' fill-opacity="0.55"'))
    d["SpatialView/ToggleText"] = svg(rect(3, 5, 26, 22, WHITE, ALUMINIUM[4], 1.2, 2) +
                                      "".join(line(7, 10 + 4 * k, 25 - 6 * (k % 2), 10 + 4 * k, ALUMINIUM[4], 1.8) for k in range(4)))
    d["SpatialView/ThreeDee"] = svg(path("M2 11h28v4c0 5-3 8-6.5 8S17 20 17 17h-2c0 3-2.5 6-6.5 6S2 20 2 15z", ALUMINIUM[5]) +
                                    path("M4 13h10v3c0 3-2 5-5 5s-5-2-5-5z", SCARLET[1]) + path("M18 13h10v3c0 3-2 5-5 5s-5-2-5-5z", "#34e2e2"))
    d["SpatialView/AutoRotation"] = svg(group(cube(), "translate(6 6) scale(0.62)") + curved_arrow(True, r=10.5))
    return d
