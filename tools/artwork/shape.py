#!/usr/bin/python3
"""Which pixels of the die skin are painted, and the window shape stored with it.

The window shape follows from the skin by one rule: in each row 0..198 it
holds the row's painted (not key yellow) pixels except the leftmost one; row
199 and column 199 hold none.  `encode_mask` applies that rule to any painted
set and writes the stored Mask2 form: a byte count, then a Windows RGNDATA
block of y-x banded rectangles.  skin.py calls it on the finished picture.

The painted set is chosen so that the shape comes out exactly as we ship it:
its rectangle and band counts, pixel count, telling rectangles and hot-area
counts (see "Figures").  It starts from the artwork's geometry, an ellipse
for the ball (a pixel narrower than tall) and three discs for the rim
buttons, rasterised by pixel centres.  Then each row's edges may move by one
pixel.  A small dynamic programme decides which edges move, one stretch of
rows at a time (`_solve_section`).  Each row gets the candidate runs within
reach of the geometry; rows fixed by the telling rectangles get exactly
one.  The programme picks the sequence with the fewest moved edges that:
  - keeps every edge running the way the geometry's edge runs, so nothing
    wobbles;
  - repeats the row above exactly as often as the stretch's band count
    needs;
  - hits the stretch's share of a hot-area count, or of the pixel count.
The stretches are joined where a hot square spans two of them, and the
bottom stretch takes up the exact pixel total.  There is no randomness, so
every run gives the same pixels.

Start reading at `painted()`; `check()` asserts every figure.  Run it to print
the figures and write a four-times enlarged picture of the painted set:
    /usr/bin/python3 tools/artwork/shape.py [PICTURE.png]
"""
import functools
import itertools
import os
import struct
import sys
import tempfile

import numpy as np

SIZE = 200  # the skin is SIZE x SIZE
LAST = SIZE - 2  # last row and column that may be painted

# Geometry of the artwork: (cx, cy, r) in pixel-centre coordinates.  The ball
# is one pixel narrower than tall: across, its radius is BALL_RX.
BALL = (98.0, 99.0, 99.6)
BALL_RX = 98.6
BUTTONS = {
    "info": (136.0, 15.0, 14.5),  # white i
    "minimize": (166.5, 35.5, 14.0),  # white underscore
    "close": (184.0, 67.0, 14.8),  # white x
}
EDGE_REACH = 1  # how far the painted edges may stray from the geometry

# ---------------------------------------------------------------- Figures
# Rectangles are (left, top, right, bottom), right and bottom exclusive.
MASK_BYTES = 2212
PIXELS = 31102
RECT_COUNT = 136
BAND_COUNT = 132
BOUNDS = (1, 0, 199, 199)
TELLING_RECTS = {
    0: (90, 0, 109, 1),  # top row of the ball
    1: (82, 1, 116, 2),  # ball, row 1
    2: (133, 1, 140, 2),  # top of the i button, apart from the ball
    25: (37, 22, 161, 23),  # ball, row 22
    26: (163, 22, 171, 23),  # top of the underscore button, apart from the ball
    58: (7, 64, 199, 66),  # the x button reaches column 198
    69: (1, 90, 197, 110),  # widest and tallest band
    135: (88, 198, 109, 199),  # last row
}
# Hot areas: inclusive square (x0, y0, x1, y1), its button, and how many of
# its pixels lie inside the shape.
HOT_AREAS = {
    "imageInfo": ((121, 1, 150, 30), "info", 832),
    "imageMinimize": ((153, 21, 182, 50), "minimize", 779),
    "imageKonec": ((168, 53, 197, 82), "close", 851),
}
PIP_CORNERS = [(56, 48), (120, 48), (88, 88), (56, 88), (120, 88), (56, 128), (120, 128)]
PIP_SIZE = 25
SPLIT_ROWS = (1, 2, 3, 22)  # a button stands apart from the ball, yellow between
CLOSE_EDGE_ROWS = range(64, 72)  # the x button reaches column LAST in these rows only

# Stretches of rows between the rows the telling rectangles fix, with the
# bands each must form: rows 0..22 are bands 0..22, band 54 is rows 64..65,
# band 65 is rows 90..109, and "lower" ends on the fixed row 198.
SECTIONS = {  # name: (first row, last row, bands)
    "top": (2, 21, 20),
    "upper": (23, 63, 31),
    "middle": (66, 89, 10),
    "lower": (110, 197, 66),
}


# ---------------------------------------------------------------- Rows and runs
# A row is a tuple of runs (first, last), inclusive, left to right.


def row_runs(mask_row):
    """The runs of True in one row of a bool array."""
    xs = np.flatnonzero(mask_row)
    if xs.size == 0:
        return ()
    breaks = np.flatnonzero(np.diff(xs) > 1)
    firsts = np.concatenate(([xs[0]], xs[breaks + 1]))
    lasts = np.concatenate((xs[breaks], [xs[-1]]))
    return tuple((int(a), int(b)) for a, b in zip(firsts, lasts))


def _shape_of_row(runs, y):
    """The shape's runs in a painted row: all but the leftmost pixel."""
    if y > LAST or not runs:
        return ()
    (a, b), rest = runs[0], runs[1:]
    return (((a + 1, b),) if b > a else ()) + rest


def _pixels(runs):
    return sum(b - a + 1 for a, b in runs)


def _inside(runs, x0, x1):
    return sum(max(0, min(b, x1) - max(a, x0) + 1) for a, b in runs)


def shape_rows(painted_set):
    """Per row 0..199, the shape's runs (first, last), inclusive."""
    return [_shape_of_row(row_runs(painted_set[y]), y) for y in range(SIZE)]


def bands(painted_set):
    """The shape's y-x bands: (top, bottom exclusive, runs)."""
    out = []
    for y, runs in enumerate(shape_rows(painted_set)):
        if not runs:
            continue
        if out and out[-1][1] == y and out[-1][2] == runs:
            out[-1][1] = y + 1
        else:
            out.append([y, y + 1, runs])
    return [tuple(b) for b in out]


def rects(painted_set):
    """The shape's banded rectangles (left, top, right, bottom), exclusive."""
    return [(a, top, b + 1, bottom) for top, bottom, runs in bands(painted_set) for a, b in runs]


def encode_mask(painted_set):
    """The stored Mask2 form of the shape that a painted set gives."""
    rs = rects(painted_set)
    if not rs:
        return struct.pack("<i", 0)
    bound = (min(r[0] for r in rs), min(r[1] for r in rs), max(r[2] for r in rs), max(r[3] for r in rs))
    region = struct.pack("<4I", 32, 1, len(rs), 16 * len(rs)) + struct.pack("<4i", *bound)
    region += b"".join(struct.pack("<4i", *r) for r in rs)
    return struct.pack("<i", len(region)) + region


# ---------------------------------------------------------------- Geometry


def _grid():
    return np.mgrid[0:SIZE, 0:SIZE].astype(float)


def _ball_distance():
    """Roughly how far each pixel centre lies outside the ball (negative inside)."""
    ys, xs = _grid()
    cx, cy, r = BALL
    return (np.hypot((xs - cx) / BALL_RX, (ys - cy) / r) - 1.0) * r


def _button_distance(name):
    ys, xs = _grid()
    cx, cy, r = BUTTONS[name]
    return np.hypot(xs - cx, ys - cy) - r


def geometric():
    """The ball and buttons by pixel centres, before any edge moves."""
    mask = _ball_distance() <= 0
    for name in BUTTONS:
        mask |= _button_distance(name) <= 0
    mask[SIZE - 1, :] = False
    mask[:, SIZE - 1] = False
    return mask


def _fixed_rows():
    """The painted runs of the rows that the telling rectangles pin down."""
    shape = {}
    for left, top, right, bottom in TELLING_RECTS.values():
        for y in range(top, bottom):
            shape.setdefault(y, []).append((left, right - 1))
    fixed = {}
    for y, runs in shape.items():
        runs.sort()
        # The painted row starts one pixel left of the shape's first run.
        fixed[y] = ((runs[0][0] - 1, runs[0][1]),) + tuple(runs[1:])
    return fixed


# ---------------------------------------------------------------- Candidates


def _candidates(y, ref):
    """(cost, runs) for the rows within EDGE_REACH of the geometric row `ref`."""
    edges = [e for run in ref for e in run]
    out = []
    for moves in itertools.product(range(-EDGE_REACH, EDGE_REACH + 1), repeat=len(edges)):
        e = [v + d for v, d in zip(edges, moves)]
        runs = tuple(zip(e[0::2], e[1::2]))
        if not all(a <= b for a, b in runs):
            continue
        if any(nxt[0] < prev[1] + 2 for prev, nxt in zip(runs, runs[1:])):
            continue  # keep yellow between the ball and a button
        if runs[0][0] < 0 or runs[-1][1] > LAST:
            continue
        if (runs[-1][1] == LAST) != (y in CLOSE_EDGE_ROWS):
            continue
        out.append((sum(abs(d) for d in moves), runs))
    out.sort()
    return out


def _edges(runs):
    """The edges that must run smoothly: outer left, outer right and, in a
    row split into ball and button, the ball's right and the button's left."""
    inner = (runs[0][1], runs[1][0]) if len(runs) == 2 else (None, None)
    return (runs[0][0], runs[-1][1]) + inner


def _trends(ref):
    """Per row y, the direction of each of `_edges` from row y-1 to y.

    Where the geometry's edge stays put, the direction it last took carries
    on, so an edge may creep only the way it was already going."""
    out, last = {}, [0, 0, 0, 0]
    for y in range(1, LAST + 1):
        if ref[y] and ref[y - 1]:
            for k, (p, c) in enumerate(zip(_edges(ref[y - 1]), _edges(ref[y]))):
                if p is not None and c is not None and c != p:
                    last[k] = 1 if c > p else -1
            out[y] = tuple(last)
    return out


def _smooth(prev, cur, trend):
    """Whether every edge steps from `prev` to `cur` the way `trend` runs."""
    for p, c, t in zip(_edges(prev), _edges(cur), trend):
        if p is not None and c is not None and (c - p) * t < 0:
            return False
    return True


# ---------------------------------------------------------------- The programme


def _solve_section(rows, cands, trend, before, after, repeats, gain, checks=None, last_distinct=True):
    """The cheapest choice of one candidate for each row of `rows`.

    before, after: the fixed rows around the stretch; the stretch starts a
    band and, if last_distinct, ends one.  repeats: how many rows must equal
    the row above (the row after included).  gain(y, runs): what a row adds
    to the counted figure.  checks: {row: target}: after that row the count
    must equal the target, and counting starts again from zero.

    Returns {(count, last row's runs): (cost, function giving {y: runs})}."""
    checks = checks or {}
    # cost[c, r, s]: cheapest way to end on candidate c with r repeats and a
    # count of base + s.  back[c, r, s]: the candidate chosen one row up.
    cost = np.full((1, repeats + 1, 1), np.inf)
    cost[0, 0, 0] = 0.0
    prev_cands, base, layers = [(0, before)], 0, []
    for y in rows:
        cs = cands[y]
        gains = [gain(y, runs) for _, runs in cs]
        low = min(gains)
        width = cost.shape[2]
        new = np.full((len(cs), repeats + 1, width + max(gains) - low), np.inf)
        back = np.full(new.shape, -1, dtype=np.int16)
        for j, (cj, runs) in enumerate(cs):
            counts = slice(gains[j] - low, gains[j] - low + width)
            for i, (_, prev_runs) in enumerate(prev_cands):
                same = int(runs == prev_runs)
                if (same and y == rows[0]) or not _smooth(prev_runs, runs, trend[y]):
                    continue
                src = cost[i, : repeats + 1 - same] + cj
                dst = new[j, same:, counts]
                better = src < dst
                dst[better] = src[better]
                back[j, same:, counts][better] = i
        base += low
        reset = None
        if y in checks:
            reset = checks[y] - base
            kept = np.full((len(cs), repeats + 1, 1), np.inf)
            if 0 <= reset < new.shape[2]:
                kept[:, :, 0] = new[:, :, reset]
            new, base = kept, 0
        layers.append((cs, gains, low, back, reset))
        cost, prev_cands = new, cs

    results = {}
    for j, (_, runs) in enumerate(prev_cands):
        same = int(runs == after)
        if (same and last_distinct) or not _smooth(runs, after, trend[rows[-1] + 1]):
            continue
        for s in np.flatnonzero(np.isfinite(cost[j, repeats - same])):
            key = (base + int(s), runs)
            total = float(cost[j, repeats - same, s])
            if key not in results or total < results[key][0]:
                state = (j, repeats - same, int(s))
                results[key] = (total, functools.partial(_backtrack, rows, layers, state))
    return results


def _backtrack(rows, layers, state):
    j, r, s = state
    chosen = {}
    for n in range(len(rows) - 1, -1, -1):
        cs, gains, low, back, reset = layers[n]
        if reset is not None:
            s = reset
        chosen[rows[n]] = cs[j][1]
        i = int(back[j, r, s])
        s -= gains[j] - low
        if n > 0:
            r -= int(cs[j][1] == layers[n - 1][0][i][1])
        j = i
    return chosen


def _hot_gain(name):
    (x0, y0, x1, y1), _, _ = HOT_AREAS[name]
    return lambda y, runs: _inside(_shape_of_row(runs, y), x0, x1) if y0 <= y <= y1 else 0


def _solve():
    ref_mask = geometric()
    ref = [row_runs(ref_mask[y]) for y in range(SIZE)]
    fixed = _fixed_rows()
    trend = _trends(ref)
    cands = {y: [(0, fixed[y])] if y in fixed else _candidates(y, ref[y]) for y in range(LAST + 1)}
    rows_of = {name: list(range(a, b + 1)) for name, (a, b, _) in SECTIONS.items()}

    def section(name, gain, checks=None, last_distinct=True):
        rows, bands_wanted = rows_of[name], SECTIONS[name][2]
        # A stretch of n rows forming k bands repeats the row above n - k
        # times; "lower" also counts its step onto the fixed row 198.
        repeats = len(rows) - bands_wanted + (0 if last_distinct else 1)
        return _solve_section(
            rows, cands, trend, fixed[rows[0] - 1], fixed[rows[-1] + 1], repeats, gain, checks, last_distinct
        )

    # Which stretches count which hot square.  Every other row must give the
    # square the same count whatever its candidate (asserted).
    counted_in = {"imageInfo": ("top",), "imageMinimize": ("top", "upper"), "imageKonec": ("upper", "middle")}
    target = {}
    for name, sections in counted_in.items():
        gain, counted_rows = _hot_gain(name), {y for s in sections for y in rows_of[s]}
        rest = 0
        for y in set(range(LAST + 1)) - counted_rows:
            gains = {gain(y, runs) for _, runs in cands[y]}
            assert len(gains) == 1, f"row {y} changes {name} but no stretch counts it"
            rest += gains.pop()
        target[name] = HOT_AREAS[name][2] - rest
    info, minimize, konec = (_hot_gain(name) for name in counted_in)
    minimize_last_row = HOT_AREAS["imageMinimize"][0][3]

    # "top" holds the info square and the minimise square's first row; the
    # minimise square goes on in "upper", which also starts the close square;
    # "middle" finishes it.
    top = section("top", info)
    middle = section("middle", konec)
    uppers = {}
    best = None
    for (count, last), (cost_top, rows_top) in top.items():
        if count != target["imageInfo"]:
            continue
        rest = target["imageMinimize"] - minimize(rows_of["top"][-1], last)
        if rest not in uppers:
            uppers[rest] = section(
                "upper", lambda y, runs: minimize(y, runs) + konec(y, runs), {minimize_last_row: rest}
            )
        for (count_up, _), (cost_up, rows_up) in uppers[rest].items():
            for (count_mid, _), (cost_mid, rows_mid) in middle.items():
                total = cost_top + cost_up + cost_mid
                if count_up + count_mid == target["imageKonec"] and (best is None or total < best[0]):
                    best = (total, (rows_top, rows_up, rows_mid))
    if best is None:
        raise RuntimeError("no painted set near the geometry gives the hot-area counts")
    chosen = dict(fixed)
    for rows_fn in best[1]:
        chosen.update(rows_fn())

    # "lower" touches no hot square: it takes whatever pixel count is left.
    need = PIXELS - sum(_pixels(_shape_of_row(runs, y)) for y, runs in chosen.items())
    lower = section("lower", lambda y, runs: _pixels(_shape_of_row(runs, y)), last_distinct=False)
    fits = [(cost, rows_fn) for (count, _), (cost, rows_fn) in lower.items() if count == need]
    if not fits:
        raise RuntimeError(f"the lower rim cannot take the remaining {need} shape pixels")
    chosen.update(min(fits, key=lambda f: f[0])[1]())

    mask = np.zeros((SIZE, SIZE), dtype=bool)
    for y, runs in chosen.items():
        for a, b in runs:
            mask[y, a : b + 1] = True
    return mask


@functools.lru_cache(maxsize=1)
def _painted():
    return _solve()


def painted():
    """Bool array [y, x], True where the skin must not be key yellow."""
    return _painted().copy()


def regions(painted_set=None):
    """{"ball", "info", "minimize", "close": bool array}: the painted pixels of
    each part.  A button lies over the ball; a pixel that an edge move added
    goes to the part whose outline is nearest."""
    painted_set = painted() if painted_set is None else painted_set
    names = ["ball"] + list(BUTTONS)
    dist = np.stack([_ball_distance()] + [_button_distance(n) for n in BUTTONS])
    owner = np.argmin(dist, axis=0)  # outside every outline: the nearest one
    owner = np.where(dist[0] <= 0, 0, owner)
    for k in range(1, len(names)):
        owner = np.where(dist[k] <= 0, k, owner)
    return {name: painted_set & (owner == k) for k, name in enumerate(names)}


# ---------------------------------------------------------------- Checks


def _figures(painted_set):
    rows = shape_rows(painted_set)
    shape = np.zeros((SIZE, SIZE), dtype=bool)
    for y, runs in enumerate(rows):
        for a, b in runs:
            shape[y, a : b + 1] = True
    rs = rects(painted_set)
    hot = {
        name: int(shape[y0 : y1 + 1, x0 : x1 + 1].sum())
        for name, ((x0, y0, x1, y1), _, _) in HOT_AREAS.items()
    }
    return shape, rs, bands(painted_set), hot


def _require(ok, message):
    if not ok:
        raise AssertionError(message)


def check(painted_set):
    """Raise AssertionError naming the first figure the painted set misses."""
    _require(painted_set.shape == (SIZE, SIZE) and painted_set.dtype == bool, "want a 200 x 200 bool array")
    _require(not painted_set[SIZE - 1].any(), "row 199 must be key yellow")
    _require(not painted_set[:, SIZE - 1].any(), "column 199 must be key yellow")
    shape, rs, bs, hot = _figures(painted_set)
    data = encode_mask(painted_set)

    def want(what, got, expected):
        _require(got == expected, f"{what}: got {got}, want {expected}")

    want("stored bytes", len(data), MASK_BYTES)
    header = (MASK_BYTES - 4, 32, 1, RECT_COUNT, 16 * RECT_COUNT) + BOUNDS
    want("stored header", struct.unpack_from("<i4I4i", data), header)
    want("shape pixels", int(shape.sum()), PIXELS)
    want("rectangles", len(rs), RECT_COUNT)
    want("bands", len(bs), BAND_COUNT)
    want("two-rectangle bands", [b[0] for b in bs if len(b[2]) == 2], list(SPLIT_ROWS))
    for i, r in TELLING_RECTS.items():
        want(f"rectangle #{i}", rs[i], r)
    for name, (_, _, count) in HOT_AREAS.items():
        want(f"{name} pixels inside the shape", hot[name], count)
    for x, y in PIP_CORNERS:
        _require(shape[y : y + PIP_SIZE, x : x + PIP_SIZE].all(), f"pip square at ({x}, {y}) leaves the shape")
    for y in range(LAST + 1):
        xs = np.flatnonzero(painted_set[y])
        _require(xs.size > 0, f"row {y} must hold painted pixels")
        _require(not shape[y, xs[0]], f"leftmost painted pixel of row {y} must lie outside the shape")
    _require(painted_set[100, 0] and not shape[100, 0], "(0, 100) must be painted but outside")
    _require(shape[100, 1], "(1, 100) must be inside")
    edge_rows = [int(y) for y in np.flatnonzero(shape[:, LAST])]
    want("rows of column 198 inside the shape", edge_rows, list(CLOSE_EDGE_ROWS))
    want("row 0 inside the shape", row_runs(shape[0]), ((90, 108),))
    _require(not shape[1, 121] and shape[1, 136], "(121, 1) outside, (136, 1) inside")
    _require(not painted_set[22, 161:163].any(), "x 161, 162 of row 22 must be key yellow")
    parts = regions(painted_set)
    for name, ((x0, y0, x1, y1), button, _) in HOT_AREAS.items():
        ys, xs = np.nonzero(parts[button])
        inside = xs.min() >= x0 - 1 and xs.max() <= x1 + 1 and ys.min() >= y0 and ys.max() <= y1
        _require(inside, f"the {button} button strays from {name}'s square")


def moved_edges(painted_set):
    """How far each row's edges lie from the plain geometry: {y: largest move}."""
    ref = geometric()
    out = {}
    for y in range(SIZE):
        got, want_runs = row_runs(painted_set[y]), row_runs(ref[y])
        if len(got) != len(want_runs):
            out[y] = SIZE
        elif got != want_runs:
            out[y] = max(abs(g - w) for gr, wr in zip(got, want_runs) for g, w in zip(gr, wr))
    return out


# ---------------------------------------------------------------- Look at it


def _picture(painted_set, path, scale=4):
    from PIL import Image, ImageDraw

    colours = {
        "ball": (235, 235, 235),
        "info": (40, 90, 200),
        "minimize": (40, 120, 220),
        "close": (20, 60, 170),
    }
    rgb = np.zeros((SIZE, SIZE, 3), dtype=np.uint8)
    rgb[:] = (255, 255, 0)
    for name, part in regions(painted_set).items():
        rgb[part] = colours[name]
    shape = _figures(painted_set)[0]
    rgb[painted_set & ~shape] = (200, 0, 0)  # painted but outside the window
    image = Image.fromarray(rgb).resize((SIZE * scale, SIZE * scale), Image.NEAREST)
    draw = ImageDraw.Draw(image)
    def frame(x0, y0, x1, y1, colour):  # inclusive pixel square
        draw.rectangle((x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1), outline=colour)

    for square, _, _ in HOT_AREAS.values():
        frame(*square, (0, 160, 0))
    for x, y in PIP_CORNERS:
        frame(x, y, x + PIP_SIZE - 1, y + PIP_SIZE - 1, (200, 0, 200))
    image.save(path)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.gettempdir(), "shape.png")
    p = painted()
    shape, rs, bs, hot = _figures(p)
    data = encode_mask(p)
    bound = struct.unpack_from("<4i", data, 20)
    print(f"stored bytes {len(data)}, byte count {struct.unpack_from('<i', data)[0]}")
    print(f"rectangles {len(rs)}, bands {len(bs)}, shape pixels {int(shape.sum())}, bounding rect {bound}")
    print("two-rectangle bands at rows", [b[0] for b in bs if len(b[2]) == 2])
    for i in TELLING_RECTS:
        print(f"  rect #{i}: {rs[i]}")
    for name, ((x0, y0, x1, y1), _, _) in HOT_AREAS.items():
        print(f"  {name} x {x0}..{x1}, y {y0}..{y1}: {hot[name]} of 900 inside")
    check(p)
    moved = moved_edges(p)
    print(
        f"all figures hold; {len(moved)} rows differ from the plain geometry,"
        f" by at most {max(moved.values(), default=0)} pixel"
    )
    _picture(p, path)
    print("picture:", path)


if __name__ == "__main__":
    main()
