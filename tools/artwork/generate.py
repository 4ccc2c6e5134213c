#!/usr/bin/python3
"""Draws every picture Tumbalo shows and the stored window shape.

Run from anywhere:  /usr/bin/python3 tools/artwork/generate.py [OUTDIR]
OUTDIR defaults to the repository's assets/ folder.  The output is
deterministic: running it again on the same Debian release rewrites the
committed files byte for byte.  The build never runs this; it only embeds
what is committed.

skin.py draws the ball skin, the roll picture and derives the window
shape from the skin; icons.py draws the pip, the die icon, the About icon
and the OK glyph.
"""
import pathlib
import sys

import icons
import skin


def main() -> None:
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent.parent / "assets"
    out.mkdir(parents=True, exist_ok=True)
    skin.write(out)
    icons.write(out)


if __name__ == "__main__":
    main()
