#!/usr/bin/python3
"""Draws the window icon: a pocket-computer screen with a few dark points and a green block,
as a 32 x 32 PNG and as an SVG of the same design. Needs Debian's python3-pil."""
import os
from PIL import Image

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "icons")

# (x, y, width, height, colour) in a 32 x 32 grid.
SHAPES = [
    (1, 6, 30, 20, "#3a3a3a"),    # case
    (3, 8, 26, 12, "#c8d4b0"),    # screen
    (5, 10, 3, 4, "#008000"),     # a preview block
    (9, 10, 3, 4, "#008000"),
    (9, 13, 3, 4, "#008000"),
    (15, 9, 1, 10, "#0000ff"),    # guide line
    (18, 11, 2, 2, "#202020"),    # dark points
    (21, 14, 2, 2, "#202020"),
    (24, 11, 2, 2, "#202020"),
    (4, 22, 4, 2, "#d0d0d0"),     # keys
    (10, 22, 4, 2, "#d0d0d0"),
    (16, 22, 4, 2, "#d0d0d0"),
    (22, 22, 6, 2, "#e07000"),
]


def main():
    os.makedirs(HERE, exist_ok=True)
    img = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for x, y, w, h, colour in SHAPES:
        rgb = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                img.putpixel((xx, yy), rgb + (255,))
    img.save(os.path.join(HERE, "tamrilo-32.png"))
    with open(os.path.join(HERE, "tamrilo.svg"), "w") as svg:
        svg.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
                  'viewBox="0 0 32 32" shape-rendering="crispEdges">\n')
        for x, y, w, h, colour in SHAPES:
            svg.write(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{colour}"/>\n')
        svg.write("</svg>\n")


if __name__ == "__main__":
    main()
