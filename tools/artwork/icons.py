"""The small pictures: the pip, the die icon, the About icon and the OK glyph.

paint_die() is the one drawing of the red die; the skin's small die and the
32 x 32 program icon both come from it.  The icon is rendered large, reduced
by box filtering and then mapped onto the standard 16-colour palette, with a
one-bit mask from the coverage.  The About icon and the OK glyph are tiny
enough to be drawn pixel by pixel from simple rules.  The Windows icon
resource, mainicon.ico, holds that same 32 x 32 picture beside the die drawn
anew at 16, 48 and 256 pixels.

Everything here is deterministic: no randomness, and PNGs are written by
Pillow without optimisation or metadata, so a second run gives the same bytes.
"""
import io
import math
import struct
import pathlib

import cairo
import numpy as np
from PIL import Image

# The standard 16-colour palette, in its usual order.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


# ---------------------------------------------------------------------------
# The die


def _snap(v: float, hint: bool) -> float:
    return float(round(v)) if hint else v


def paint_die(ctx: "cairo.Context", x0: float, y0: float, x1: float, y1: float) -> None:
    """Draws the red die, seen from the front, into the box x0..x1, y0..y1.

    The box edges are in the context's user units (pixels for an unscaled
    image surface); x1 and y1 are the far edges, so filling pixel columns
    30 to 47 and rows 155 to 174 takes paint_die(ctx, 30, 155, 48, 175).
    Outside the die nothing is touched.

    The die is a cube in oblique view: the red front face with five pips, a
    narrow olive-gold top face, a dark red right side and a dark red bevel
    along the front's bottom edge.  Below 64 device pixels across, the edges
    and pips are snapped to whole device pixels so that a small rendering
    stays crisp instead of smearing into its neighbours; larger ones (and
    vector output at large sizes) keep the exact proportions.
    """
    # Work in device pixels, so that the snapping below means whole pixels
    # however the caller has scaled the context (translation and scale only).
    ox, oy = ctx.user_to_device(0.0, 0.0)
    kx = ctx.user_to_device_distance(1.0, 0.0)[0]
    ky = ctx.user_to_device_distance(0.0, 1.0)[1]
    x0, x1 = ox + x0 * kx, ox + x1 * kx
    y0, y1 = oy + y0 * ky, oy + y1 * ky
    hint = x1 - x0 < 64
    x0, y0, x1, y1 = (_snap(v, hint) for v in (x0, y0, x1, y1))
    w = x1 - x0
    h = y1 - y0
    side = max(_snap(w / 9.0, hint), 1.0)        # right face, seen edge-on
    top = max(_snap(h / 7.0, hint), 1.0)         # top face
    bevel = max(_snap(h * 2.0 / 21.0, hint), 1.0)  # dark edge along the bottom
    fx0, fy0 = x0, y0 + top                     # front face, bevel included
    fx1, fy1 = x1 - side, y1
    fw = fx1 - fx0
    fh = fy1 - fy0 - bevel                      # red part of the front
    r = w * 0.10                                # rounding of the front's corners

    ctx.save()
    ctx.identity_matrix()
    ctx.new_path()

    # Top face: a parallelogram leaning back to the right.
    ctx.move_to(fx0 + r * 0.5, fy0)
    ctx.line_to(fx0 + side, y0)
    ctx.line_to(x1, y0)
    ctx.line_to(fx1, fy0 + r * 0.5)
    ctx.close_path()
    g = cairo.LinearGradient(x0, y0, x1, fy0)
    g.add_color_stop_rgb(0.0, 0.80, 0.74, 0.16)
    g.add_color_stop_rgb(1.0, 0.55, 0.52, 0.04)
    ctx.set_source(g)
    ctx.fill()

    # Right face.
    ctx.move_to(fx1 - r * 0.5, fy0)
    ctx.line_to(x1, y0)
    ctx.line_to(x1, fy1 - top)
    ctx.line_to(fx1 - r * 0.5, fy1)
    ctx.close_path()
    g = cairo.LinearGradient(fx1, y0, x1, fy1)
    g.add_color_stop_rgb(0.0, 0.56, 0.04, 0.03)
    g.add_color_stop_rgb(1.0, 0.42, 0.00, 0.00)
    ctx.set_source(g)
    ctx.fill()

    # Front face with rounded corners: first all of it in dark red (the
    # bevel), then the red face over all but the bevel.
    def rounded(ax0, ay0, ax1, ay1, rr):
        ctx.new_sub_path()
        ctx.arc(ax1 - rr, ay0 + rr, rr, -math.pi / 2, 0)
        ctx.arc(ax1 - rr, ay1 - rr, rr, 0, math.pi / 2)
        ctx.arc(ax0 + rr, ay1 - rr, rr, math.pi / 2, math.pi)
        ctx.arc(ax0 + rr, ay0 + rr, rr, math.pi, 1.5 * math.pi)
        ctx.close_path()

    rounded(fx0, fy0, fx1, fy1, r)
    ctx.set_source_rgb(0.52, 0.02, 0.02)
    ctx.fill()
    rounded(fx0, fy0, fx1, fy0 + fh, r)
    g = cairo.LinearGradient(fx0, fy0, fx1, fy0 + fh)
    g.add_color_stop_rgb(0.0, 0.98, 0.16, 0.12)
    g.add_color_stop_rgb(1.0, 0.84, 0.00, 0.00)
    ctx.set_source(g)
    ctx.fill()

    # Five pips on a 3 x 3 grid; white, shaded grey towards the lower right.
    # Unhinted, a pip is a quarter of the face across and the margins equal
    # the gaps.  Hinted, the pips get a whole-pixel size and place, and at
    # least a pixel of red around each.
    if hint:
        d = float(max(1, min(round(fw / 4.0), (min(fw, fh) - 4) // 3)))
    else:
        d = fw / 4.0
    pr = d / 2.0

    def centres(origin, extent):
        if not hint:
            return [origin + extent * f for f in (3 / 16, 8 / 16, 13 / 16)]
        free = extent - 3 * d
        gap = free // 4 + (1 if free % 4 >= 2 else 0)
        first = origin + (free - 2 * gap) // 2
        return [first + k * (d + gap) + pr for k in range(3)]

    cols = centres(fx0, fw)
    rows = centres(fy0, fh)
    for i, j in ((0, 0), (2, 0), (1, 1), (0, 2), (2, 2)):
        cx, cy = cols[i], rows[j]
        if d <= 2:
            # a disc this small would only tint its pixels pink: fill them
            ctx.rectangle(cx - pr, cy - pr, d, d)
        else:
            ctx.arc(cx, cy, pr, 0, 2 * math.pi)
        g = cairo.RadialGradient(cx - pr * 0.35, cy - pr * 0.35, 0, cx, cy, pr)
        g.add_color_stop_rgb(0.0, 1.0, 1.0, 1.0)
        g.add_color_stop_rgb(0.55, 0.97, 0.97, 0.97)
        g.add_color_stop_rgb(1.0, 0.70, 0.70, 0.72)
        ctx.set_source(g)
        ctx.fill()

    ctx.restore()


def die_surface(size: int) -> "cairo.ImageSurface":
    """The die icon at size x size pixels, drawn as the 32 x 32 icon is laid out."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(s)
    ctx.scale(size / 32.0, size / 32.0)
    paint_die(ctx, 7, 7, 25, 28)
    s.flush()
    return s


# ---------------------------------------------------------------------------
# Helpers


def _surface_rgba(s: "cairo.ImageSurface") -> np.ndarray:
    """Straight (not premultiplied) RGBA floats 0..1 of an ARGB32 surface."""
    h, w, stride = s.get_height(), s.get_width(), s.get_stride()
    raw = np.frombuffer(bytes(s.get_data()), dtype=np.uint8).reshape(h, stride // 4, 4)[:, :w]
    # cairo stores native-endian ARGB: on little-endian machines that is B, G, R, A
    bgra = raw.astype(np.float64) / 255.0
    return np.dstack([bgra[..., 2], bgra[..., 1], bgra[..., 0], bgra[..., 3]])


def _reduce(premul: np.ndarray, factor: int) -> np.ndarray:
    """Box-filters premultiplied RGBA by an integer factor and unpremultiplies."""
    h, w, _ = premul.shape
    small = premul.reshape(h // factor, factor, w // factor, factor, 4).mean(axis=(1, 3))
    a = small[..., 3:4]
    rgb = np.where(a > 0, small[..., :3] / np.maximum(a, 1e-12), 0.0)
    return np.dstack([np.clip(rgb, 0.0, 1.0), a[..., 0]])


def _nearest(rgb: np.ndarray, allowed) -> np.ndarray:
    """Index of the nearest allowed palette colour for each pixel (ties: lower index)."""
    pal = np.array([PALETTE16[i] for i in allowed], dtype=np.float64) / 255.0
    dist = ((rgb[..., None, :] - pal[None, None, :, :]) ** 2).sum(axis=-1)
    return np.array(allowed)[np.argmin(dist, axis=-1)]


def _save_p4(indices: np.ndarray, path: pathlib.Path, transparent=None) -> None:
    """Writes a 4-bit palette PNG with the standard 16 colours."""
    h, w = indices.shape
    im = Image.frombytes("P", (w, h), indices.astype(np.uint8).tobytes())
    im.putpalette([c for rgb in PALETTE16 for c in rgb])
    params = {"bits": 4, "optimize": False}
    if transparent is not None:
        params["transparency"] = transparent  # tRNS: this one entry fully transparent
    im.save(path, format="PNG", **params)


# Fuchsia never occurs in the die or in the About icon, so it is the entry
# that the tRNS chunk makes fully transparent: it stands for the icon mask.
MASK_INDEX = FUCHSIA


# ---------------------------------------------------------------------------
# The pictures


def pip_image() -> Image.Image:
    """The pip: a glossy red ball on light grey, 25 x 25.

    The grey (239, 239, 239) is the see-through key, so it must stay exactly
    in the four corners (134 pixels) and the ball's soft edge must never hit
    it.  The ball is a hair above and left of centre, which is what breaks the
    four-fold symmetry that 134 corner pixels need.
    """
    n, ss = 25, 16
    key = np.array([239, 239, 239], dtype=np.float64) / 255.0
    cx = cy = 12.4
    r = 12.03
    t = (np.arange(n * ss) + 0.5) / ss
    x, y = np.meshgrid(t, t)
    dx, dy = (x - cx) / r, (y - cy) / r
    inside = dx * dx + dy * dy < 1.0
    # Diffuse shading lit from the upper left, plus a specular spot.
    nz = np.sqrt(np.clip(1.0 - dx * dx - dy * dy, 0.0, 1.0))
    light = np.array([-0.45, -0.55, 0.70])
    light /= np.linalg.norm(light)
    diffuse = np.clip(dx * light[0] + dy * light[1] + nz * light[2], 0.0, 1.0)
    base = np.array([0.90, 0.02, 0.02])
    shadow = np.array([0.30, 0.00, 0.00])
    rgb = shadow + (base - shadow) * diffuse[..., None]
    hx, hy = dx + 0.38, dy + 0.42
    spot = np.exp(-(hx * hx + hy * hy) / 0.045)
    rgb = rgb + (1.0 - rgb) * (0.92 * spot)[..., None]
    rgb = np.where(inside[..., None], rgb, key)
    px = rgb.reshape(n, ss, n, ss, 3).mean(axis=(1, 3))
    cover = inside.reshape(n, ss, n, ss).mean(axis=(1, 3))
    out = np.rint(px * 255.0).astype(np.int64)
    ball = cover >= 0.05
    out[~ball] = (239, 239, 239)
    # A faint edge pixel that rounds to the key itself gets nudged off it.
    exact = ball & np.all(out == 239, axis=-1)
    out[exact, 1] -= 1
    return Image.fromarray(out.astype(np.uint8), "RGB")


def mainicon_indices() -> np.ndarray:
    """The die icon as 32 x 32 palette indices, MASK_INDEX outside the die."""
    factor = 8
    rgba = _surface_rgba(die_surface(32 * factor))
    small = _reduce(rgba, factor)  # cairo's data are premultiplied already
    colours = (MAROON, OLIVE, SILVER, RED, YELLOW, WHITE)
    idx = _nearest(small[..., :3], colours)
    idx[small[..., 3] < 0.5] = MASK_INDEX
    return idx


def abouticon_indices() -> np.ndarray:
    """The About icon: a yellow diamond with a letter i, 16 x 16."""
    idx = np.full((16, 16), MASK_INDEX, dtype=np.int64)
    for y in range(16):
        for x in range(16):
            ox, oy = x - 7.5, y - 7.5
            d = abs(ox) + abs(oy)       # 1 .. 15 on pixel centres
            if d > 8:
                continue
            lit = ox < 0 and oy < 0     # the upper-left edges face the light
            dark = ox > 0 and oy > 0
            if d == 8:
                idx[y, x] = GREY if lit else BLACK
            elif d == 7 and not lit:
                idx[y, x] = OLIVE if dark or oy > 0 else YELLOW
            else:
                idx[y, x] = YELLOW
    # The letter i: a dot, and a stem with a serif and a foot; every black
    # pixel casts an olive shadow one pixel down and to the right.
    letter = [(7, 3), (8, 3), (7, 4), (8, 4), (6, 6), (6, 11), (9, 11)]
    letter += [(x, y) for y in range(6, 12) for x in (7, 8)]
    for x, y in letter:
        idx[y, x] = BLACK
    for x, y in letter:
        if idx[y + 1, x + 1] == YELLOW:
            idx[y + 1, x + 1] = OLIVE
    return idx


def _check_mark() -> list:
    """Pixels of the check mark in an 18 x 18 cell: (x, y, part) with part
    0 for the upper edge, 1 for the body and 2 for the lower edge."""
    pix = []
    for x in range(2, 16):
        if x <= 6:
            top = 7 + (x - 2)           # the short stroke, down to the right
        else:
            top = 11 - (x - 6)          # the long stroke, up to the right
        if x == 6:
            top = 10
        thick = 4
        for k in range(thick):
            part = 0 if k == 0 else (2 if k == thick - 1 else 1)
            pix.append((x, top + k, part))
    return pix


def bbok_indices() -> np.ndarray:
    """The OK glyph: enabled and disabled check marks side by side, 36 x 18."""
    idx = np.full((18, 36), OLIVE, dtype=np.int64)
    mark = _check_mark()
    for x, y, part in mark:
        idx[y, x] = (LIME, GREEN, NAVY)[part]
    # Disabled: the mark embossed, a white copy one pixel down and right
    # under a grey one.
    for x, y, _ in mark:
        idx[y + 1, 18 + x + 1] = WHITE
    for x, y, _ in mark:
        idx[y, 18 + x] = GREY
    return idx


# The sizes of the die icon in the desktop's icon theme.
THEME_SIZES = (16, 32, 48, 64, 128, 256)


def write_theme_icons(out: pathlib.Path) -> None:
    """The die icon for the hicolor theme: drawn anew at every size, and as SVG."""
    for size in THEME_SIZES:
        folder = out / "icons" / "hicolor" / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        rgba = np.round(_reduce(_surface_rgba(die_surface(size)), 1) * 255).astype(np.uint8)
        Image.fromarray(rgba, "RGBA").save(folder / "tumbalo.png", format="PNG", optimize=False)
    folder = out / "icons" / "hicolor" / "scalable" / "apps"
    folder.mkdir(parents=True, exist_ok=True)
    # Drawn at 256 units so that nothing is snapped to a small pixel grid.
    svg = cairo.SVGSurface(str(folder / "tumbalo.svg"), 256, 256)
    ctx = cairo.Context(svg)
    ctx.scale(8, 8)
    paint_die(ctx, 7, 7, 25, 28)
    svg.finish()


# The sizes of the die icon in the Windows executable's icon resource.
ICO_SIZES = (16, 32, 48, 256)


def _dib(rows_bgra: bytes, width: int, height: int, bits: int, mask: np.ndarray,
         palette=None) -> bytes:
    """One icon image as Windows stores it: a bitmap header of twice the
    height, the palette, the colour rows and then the 1-bit mask rows (set
    where the icon is see-through), both bottom-up, each row padded to 4 bytes."""
    stride = (width * bits + 31) // 32 * 4
    mask_stride = (width + 31) // 32 * 4
    mask_rows = b""
    for y in reversed(range(height)):
        row = np.packbits(mask[y].astype(np.uint8)).tobytes()
        mask_rows += row + bytes(mask_stride - len(row))
    size = stride * height + mask_stride * height
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, size, 0, 0,
                         len(palette or ()), 0)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette or ()))
    return header + pal + rows_bgra + mask_rows


def _ico_image(size: int) -> tuple:
    """(bits per pixel, colour count, image bytes) of the die icon at one size.

    32 pixels is the program's icon itself, 16 colours with its mask; 16 and
    48 are drawn anew at their size with an alpha channel, and 256 is stored
    as PNG, as Windows expects of an icon that large."""
    if size == 32:
        idx = mainicon_indices()
        mask = idx == MASK_INDEX
        colour = np.where(mask, BLACK, idx)  # black under the mask: see-through
        rows = b""
        for y in reversed(range(32)):
            pairs = colour[y].reshape(-1, 2)
            rows += bytes(int(a) << 4 | int(b) for a, b in pairs)
        return 4, 16, _dib(rows, 32, 32, 4, mask, PALETTE16)
    rgba = np.round(_reduce(_surface_rgba(die_surface(size)), 1) * 255).astype(np.uint8)
    if size == 256:
        buffer = io.BytesIO()
        Image.fromarray(rgba, "RGBA").save(buffer, format="PNG", optimize=False)
        return 32, 0, buffer.getvalue()
    bgra = rgba[..., [2, 1, 0, 3]]
    rows = b"".join(bgra[y].tobytes() for y in reversed(range(size)))
    return 32, 0, _dib(rows, size, size, 32, rgba[..., 3] == 0)


def write_ico(path: pathlib.Path) -> None:
    """The die icon for the Windows executable (resource MAINICON), one
    image of each size in ICO_SIZES."""
    images = [(size, *_ico_image(size)) for size in ICO_SIZES]
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, bits, colours, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        head += struct.pack("<BBBBHHII", side, side, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
        body += data
    path.write_bytes(head + body)


def write(outdir) -> None:
    out = pathlib.Path(outdir)
    write_theme_icons(out)
    write_ico(out / "mainicon.ico")
    pip = pip_image()
    grey = np.all(np.asarray(pip) == 239, axis=-1)
    if grey.sum() != 134 or not grey[24, 0]:
        raise RuntimeError(f"pip key covers {grey.sum()} pixels, not the 134 corner pixels")
    pip.save(out / "pip.png", format="PNG", optimize=False)
    _save_p4(mainicon_indices(), out / "mainicon.png", MASK_INDEX)
    _save_p4(abouticon_indices(), out / "abouticon.png", MASK_INDEX)
    _save_p4(bbok_indices(), out / "bbok.png")
