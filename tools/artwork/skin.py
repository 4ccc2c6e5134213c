"""The ball skin, the roll picture and the stored window shape.

write() is the entry point.  The skin is painted with cairo in layers and
then forced onto the window shape that shape.py defines, so that the pixels
which are not key yellow are exactly shape.painted():

  1. the ball's shading, the small die and the name lettered along the rim;
  2. the grey outline, laid along the shape's own edge pixel by pixel, so it
     stays one pixel wide wherever the shape's edge departs from a circle;
  3. the three rim buttons, blended over the ball where they lie on it and
     over key yellow where they stand out past it (their olive edges).

Outside the shape every pixel becomes key yellow; a shape pixel the art
does not cover takes the colour of the nearest covered one, and none may be
key yellow.  The roll picture is the skin's upper-left corner with the
invitation to roll lettered along the rim, reduced to a 256-colour palette
that keeps key yellow on exactly the skin's yellow pixels.  skin.mask is
derived from skin.png as read back from disk.

Text is laid along the rim by bending the flattened glyph outlines around
the ball's centre, so the letters curve with it.  Fonts are fixed files
resolved through fontconfig, with hinting off; together with Pillow saving
without optimisation or metadata this makes the output byte-identical from
run to run.
"""
import math
import pathlib
import subprocess

import cairo
import numpy as np
from PIL import Image

import icons
import shape

# Debian packages this module draws with.
PACKAGES = (
    "python3-cairo",
    "python3-numpy",
    "python3-pil",
    "fontconfig",
    "fonts-texgyre",
)

SIZE = 200
ROLL = 83
KEY = (255, 255, 0)
# What a shape pixel becomes if the art happens to leave it exactly key yellow.
NEAR_KEY = (250, 246, 40)

# The least a rim button covers an edge pixel that stands out past the ball:
# such a pixel belongs to the shape, so it must show a visible olive tint.
MIN_EDGE_ALPHA = 0.3

# (fontconfig pattern, the file it must resolve to)
NAME_FONT = ("TeX Gyre Chorus", "texgyrechorus-mediumitalic.otf")
ROLL_FONT = ("TeX Gyre Heros:bold", "texgyreheros-bold.otf")

NAME = "Tumbalo"
INVITATION = "Hoď kostkou!"

# Lettering along the rim: font size and tracking in pixels, the baseline's
# radius about the ball's centre and the angle where the text begins
# (degrees, clockwise from the right, y downwards).
NAME_SIZE, NAME_TRACKING, NAME_RADIUS, NAME_START = 37.0, 2.5, 93.5, 125.5
# The name's letters are widened and their strokes thickened by an outline
# of this width, so the script reads at this small size.
NAME_STRETCH, NAME_WEIGHT = 1.4, 0.8
INVITATION_SIZE, INVITATION_TRACKING, INVITATION_RADIUS, INVITATION_START = 14.5, 0.4, 83.0, 191.5

OUTLINE = (0.40, 0.40, 0.40)
OUTLINE_REACH = 2.5    # pixels from outside the shape where the outline has faded
NAME_RED = (0.80, 0.02, 0.02)
ROLL_BLUE = (0.05, 0.20, 0.78)

DIE_BOX = (30, 155, 48, 175)   # pixel columns 30..47, rows 155..174

# The slot-1 pip covers this square of the roll picture: no lettering there.
PIP1_SQUARE = (56, 48, 81, 73)


# ---------------------------------------------------------------------------
# Fonts


def _font(pattern_and_file, slant, weight) -> cairo.ToyFontFace:
    pattern, expected = pattern_and_file
    found = subprocess.run(["fc-match", "-f", "%{file}", pattern],
                           check=True, capture_output=True, text=True).stdout
    if pathlib.PurePath(found).name != expected:
        raise SystemExit(f"font {pattern!r} resolves to {found!r}, expected {expected}; "
                         f"install the Debian packages {', '.join(PACKAGES)}")
    family = pattern.split(":")[0]
    return cairo.ToyFontFace(family, slant, weight)


def _font_options() -> cairo.FontOptions:
    fo = cairo.FontOptions()
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    return fo


def _text_outline(face, size, text, tracking=0.0, stretch=1.0):
    """The flattened outline of text set from the origin, its letters widened
    by stretch and spaced by tracking."""
    surf = cairo.ImageSurface(cairo.FORMAT_A8, 1, 1)
    ctx = cairo.Context(surf)
    ctx.set_font_face(face)
    ctx.set_font_matrix(cairo.Matrix(size * stretch, 0, 0, size))
    ctx.set_font_options(_font_options())
    ctx.set_tolerance(0.01)
    x = 0.0
    for ch in text:
        ctx.move_to(x, 0.0)
        ctx.text_path(ch)
        x += ctx.text_extents(ch).x_advance + tracking
    return ctx.copy_path_flat()


def _lay_on_arc(ctx, path, centre, radius, start, clockwise):
    """Adds path to ctx bent around centre.

    The text's baseline becomes the circle of the given radius, its origin
    the point at angle start (radians, y downwards).  Reading clockwise, the
    letters stand outward; reading anticlockwise, they stand inward, as on
    the lower half of a ball.
    """
    cx, cy = centre
    sign = 1.0 if clockwise else -1.0

    def bend(x, y):
        a = start + sign * x / radius
        rr = radius - sign * y      # y < 0 is above the baseline
        return cx + rr * math.cos(a), cy + rr * math.sin(a)

    for kind, pts in path:
        if kind == cairo.PATH_MOVE_TO:
            ctx.move_to(*bend(*pts))
        elif kind == cairo.PATH_LINE_TO:
            ctx.line_to(*bend(*pts))
        elif kind == cairo.PATH_CLOSE_PATH:
            ctx.close_path()


# ---------------------------------------------------------------------------
# Painting


def _surface():
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    ctx = cairo.Context(surf)
    ctx.set_antialias(cairo.ANTIALIAS_GOOD)
    ctx.set_font_options(_font_options())
    return surf, ctx


def _centre(x, y):
    # Shape geometry counts in pixel indices; cairo puts a pixel's middle at +0.5.
    return x + 0.5, y + 0.5


def _rgba(surf) -> np.ndarray:
    """Straight (not premultiplied) RGBA floats 0..1 of an ARGB32 surface."""
    surf.flush()
    a = np.ndarray((SIZE, SIZE, 4), np.uint8, surf.get_data(), 0, (surf.get_stride(), 4, 1))
    bgra = a.astype(np.float64) / 255.0
    alpha = bgra[..., 3:4]
    rgb = np.divide(bgra[..., 2::-1], alpha, out=np.zeros((SIZE, SIZE, 3)), where=alpha > 0)
    return np.concatenate([np.clip(rgb, 0.0, 1.0), alpha], axis=2)


def _paint_ball(ctx):
    """The ball's shading, over the whole surface: the shape cuts it out."""
    bx, by = _centre(*shape.BALL[:2])
    r = shape.BALL[2]
    # Lit from the upper left: the light spot is near the rim there, and the
    # gradient ends on the far lower-right rim.
    lx, ly = bx - 0.5 * r, by - 0.5 * r
    g = cairo.RadialGradient(lx, ly, 0, lx, ly, r * (1 + 0.5 * math.sqrt(2)))
    g.add_color_stop_rgb(0.00, 1.00, 1.00, 1.00)
    g.add_color_stop_rgb(0.25, 0.99, 0.99, 0.99)
    g.add_color_stop_rgb(0.55, 0.90, 0.90, 0.90)
    g.add_color_stop_rgb(0.80, 0.72, 0.72, 0.72)
    g.add_color_stop_rgb(1.00, 0.50, 0.50, 0.50)
    ctx.set_source(g)
    ctx.paint()


def _paint_button(ctx, name, cx, cy, r):
    cx, cy = _centre(cx, cy)
    # Glossy blue body, darker towards the lower right, with a navy edge.
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source_rgb(0.04, 0.09, 0.36)
    ctx.fill()
    g = cairo.RadialGradient(cx - 0.4 * r, cy - 0.4 * r, 0, cx - 0.2 * r, cy - 0.2 * r, 1.2 * r)
    g.add_color_stop_rgb(0.0, 0.45, 0.66, 1.00)
    g.add_color_stop_rgb(0.5, 0.13, 0.36, 0.90)
    g.add_color_stop_rgb(1.0, 0.05, 0.16, 0.55)
    ctx.arc(cx, cy, r - 1.2, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()

    # A small light highlight towards the upper left.
    hx, hy = cx - 0.45 * r, cy - 0.45 * r
    ctx.save()
    ctx.translate(hx, hy)
    ctx.rotate(-math.pi / 4)
    ctx.scale(1.0, 0.6)
    ctx.arc(0, 0, 0.3 * r, 0, 2 * math.pi)
    ctx.restore()
    g = cairo.RadialGradient(hx, hy, 0, hx, hy, 0.3 * r)
    g.add_color_stop_rgba(0.0, 1, 1, 1, 0.95)
    g.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.fill()

    # The white symbol.
    ctx.set_source_rgb(1, 1, 1)
    u = r / 14.5
    if name == "info":                      # lower-case i
        ctx.arc(cx, cy - 6.5 * u, 2.1 * u, 0, 2 * math.pi)
        ctx.fill()
        ctx.rectangle(cx - 1.8 * u, cy - 2.5 * u, 3.6 * u, 10.0 * u)
        ctx.fill()
    elif name == "minimize":                # underscore bar
        ctx.rectangle(cx - 7.0 * u, cy + 3.5 * u, 14.0 * u, 3.5 * u)
        ctx.fill()
    elif name == "close":                   # letter x
        ctx.set_line_width(3.4 * u)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        d = 5.0 * u
        ctx.move_to(cx - d, cy - d)
        ctx.line_to(cx + d, cy + d)
        ctx.move_to(cx + d, cy - d)
        ctx.line_to(cx - d, cy + d)
        ctx.stroke()
    else:
        raise ValueError(name)


def _paint_name(ctx):
    face = _font(NAME_FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    path = _text_outline(face, NAME_SIZE, NAME, NAME_TRACKING, NAME_STRETCH)
    _lay_on_arc(ctx, path, _centre(*shape.BALL[:2]), NAME_RADIUS, math.radians(NAME_START),
                clockwise=False)
    ctx.set_source_rgb(*NAME_RED)
    ctx.fill_preserve()
    # Script hairlines are thin at this size; a fine stroke keeps them whole.
    ctx.set_line_width(NAME_WEIGHT)
    ctx.stroke()


def _paint_invitation(ctx):
    face = _font(ROLL_FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    path = _text_outline(face, INVITATION_SIZE, INVITATION, INVITATION_TRACKING)
    _lay_on_arc(ctx, path, _centre(*shape.BALL[:2]), INVITATION_RADIUS,
                math.radians(INVITATION_START), clockwise=True)
    ctx.set_source_rgb(*ROLL_BLUE)
    ctx.fill()


def _edge_distance(painted):
    """Per pixel, the distance to the nearest pixel outside the shape (up to 3)."""
    far = 3.0
    pad = np.pad(painted, 2, constant_values=False)
    dist = np.full(painted.shape, far)
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            if dx or dy:
                out = ~pad[2 + dy:2 + dy + SIZE, 2 + dx:2 + dx + SIZE]
                dist[out] = np.minimum(dist[out], math.hypot(dx, dy))
    return dist


def _nearest_fill(rgb, covered, want):
    """Gives each wanted pixel that is not covered the colour of the nearest covered one."""
    holes = np.argwhere(want & ~covered)
    if len(holes) == 0:
        return
    src = np.argwhere(covered)
    for y, x in holes:
        d = (src[:, 0] - y) ** 2 + (src[:, 1] - x) ** 2
        sy, sx = src[np.argmin(d)]          # first of equals: deterministic
        rgb[y, x] = rgb[sy, sx]


def paint_skin(painted: np.ndarray) -> np.ndarray:
    """The skin as a [y, x, 3] uint8 array whose non-key pixels are painted."""
    surf, ctx = _surface()
    _paint_ball(ctx)
    icons.paint_die(ctx, *DIE_BOX)
    _paint_name(ctx)
    rgb = _rgba(surf)[..., :3]

    # The outline: full on the shape's edge pixels, fading over the next two.
    w = np.clip((OUTLINE_REACH - _edge_distance(painted)) / (OUTLINE_REACH - 1.0), 0.0, 1.0)
    w = (w ** 1.5)[..., None]
    rgb = rgb * (1 - w) + np.array(OUTLINE) * w

    # A button pixel outside the ball stands out past it, over key yellow.
    yy, xx = np.mgrid[0:SIZE, 0:SIZE].astype(np.float64)
    bx, by, br = shape.BALL
    near_button = np.zeros((SIZE, SIZE), bool)
    for cx, cy, r in shape.BUTTONS.values():
        near_button |= (xx - cx) ** 2 + (yy - cy) ** 2 <= (r + 2.0) ** 2
    past_ball = near_button & ((xx - bx) ** 2 + (yy - by) ** 2 > br ** 2)

    surf, ctx = _surface()
    for name, (cx, cy, r) in shape.BUTTONS.items():
        _paint_button(ctx, name, cx, cy, r)
    btn = _rgba(surf)
    under = np.where(past_ball[..., None], np.array(KEY, np.float64) / 255.0, rgb)
    a = btn[..., 3:4]
    a = np.where(past_ball[..., None] & (a > 0), np.maximum(a, MIN_EDGE_ALPHA), a)
    rgb = btn[..., :3] * a + under * (1 - a)
    covered = ~past_ball | (btn[..., 3] > 0)

    out = np.rint(rgb * 255.0).astype(np.uint8)
    _nearest_fill(out, covered, painted)
    out[~painted] = KEY
    stray = painted & np.all(out == KEY, axis=2)
    out[stray] = NEAR_KEY
    return out


# ---------------------------------------------------------------------------
# The roll picture


def paint_roll(skin: np.ndarray) -> Image.Image:
    """The skin's upper-left corner with the invitation, as a 256-colour image."""
    surf, ctx = _surface()
    _paint_invitation(ctx)
    text = _rgba(surf)[:ROLL, :ROLL]
    corner = skin[:ROLL, :ROLL].astype(np.float64) / 255.0
    is_key = np.all(skin[:ROLL, :ROLL] == KEY, axis=2)
    x0, y0, x1, y1 = PIP1_SQUARE
    if text[y0:y1, x0:x1, 3].any():
        raise SystemExit("the invitation reaches into the slot-1 pip's square")
    if text[..., 3][is_key].any():
        raise SystemExit("the invitation reaches past the ball")
    a = text[..., 3:4]
    rgb = np.rint((text[..., :3] * a + corner * (1 - a)) * 255.0).astype(np.uint8)

    # Palette: 255 colours by median cut for the ball, the last entry key yellow.
    ink = rgb[~is_key]
    if np.all(ink == KEY, axis=1).any():
        raise SystemExit("a roll-picture pixel inside the ball is key yellow")
    q = Image.fromarray(ink.reshape(1, -1, 3), "RGB").quantize(
        colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = np.array(q.getpalette()[:255 * 3], np.uint8).reshape(-1, 3)
    pal = np.vstack([pal, np.zeros((255 - len(pal), 3), np.uint8)])
    pal[np.all(pal == KEY, axis=1)] = NEAR_KEY
    index = np.full((ROLL, ROLL), 255, np.uint8)
    index[~is_key] = np.array(q, np.uint8).reshape(-1)
    img = Image.fromarray(index, "P")
    img.putpalette(list(pal.reshape(-1)) + list(KEY))
    return img


# ---------------------------------------------------------------------------


def write(outdir: pathlib.Path) -> None:
    outdir = pathlib.Path(outdir)
    painted = shape.painted()
    skin = paint_skin(painted)
    Image.fromarray(skin, "RGB").save(outdir / "skin.png", format="PNG", optimize=False)

    # The shape is taken from the file as written, not from memory.
    with Image.open(outdir / "skin.png") as im:
        back = np.array(im.convert("RGB"))
    if not np.array_equal(back, skin):
        raise SystemExit("skin.png does not read back as written")
    seen = ~np.all(back == KEY, axis=2)
    if not np.array_equal(seen, painted):
        raise SystemExit(f"skin.png's non-yellow pixels differ from the shape "
                         f"at {int((seen != painted).sum())} pixels")
    shape.check(seen)
    (outdir / "skin.mask").write_bytes(shape.encode_mask(seen))

    roll = paint_roll(back)
    roll.save(outdir / "roll.png", format="PNG", optimize=False)
    with Image.open(outdir / "roll.png") as im:
        rback = np.array(im.convert("RGB"))
    if not np.array_equal(np.all(rback == KEY, axis=2), ~seen[:ROLL, :ROLL]):
        raise SystemExit("roll.png's key yellow differs from the skin's corner")
