#!/usr/bin/env python3
"""Draws the converter's pictures: the window outline "mask.png" and the icon at five sizes.

Run it from anywhere; it writes beside itself. Plain Python, no extra packages, so anyone can
redraw the pictures after changing a colour or a curve here. The outline's size and corner
radius must stay those of the movie's frame (FRAME_* below and Theme.qml).
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

FRAME_WIDTH, FRAME_HEIGHT, FRAME_RADIUS = 411, 506, 14
ICON_SIZES = (32, 48, 64, 128, 256)


def write_png(path, width, height, rgba_rows):
    """rgba_rows: one bytes object of width*4 per row."""
    raw = b"".join(b"\x00" + row for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


# --- shapes as polygons in unit coordinates (x right, y down) ---------------------------------

def rounded_rect(x0, y0, x1, y1, r, steps=24):
    pts = []
    for cx, cy, start in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ellipse(cx, cy, rx, ry, tilt_degrees, steps=96):
    t = math.radians(tilt_degrees)
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        x, y = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + x * math.cos(t) - y * math.sin(t), cy + x * math.sin(t) + y * math.cos(t)))
    return pts


def bezier(p0, p1, p2, p3, t):
    u = 1 - t
    return tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def tapered_stroke(p0, p1, p2, p3, w0, w1, steps=64):
    """A band along a cubic curve whose width goes from w0 to w1: the flag of the note."""
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        x, y = bezier(p0, p1, p2, p3, t)
        ax, ay = bezier(p0, p1, p2, p3, max(0.0, t - 0.01))
        bx, by = bezier(p0, p1, p2, p3, min(1.0, t + 0.01))
        dx, dy = bx - ax, by - ay
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n, dx / n
        w = (w0 + (w1 - w0) * t) / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    return left + right[::-1]


def oriented(poly):
    """Every polygon counter-clockwise (in y-down terms), so that a union is a non-zero fill."""
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]))
    return poly if area > 0 else poly[::-1]


def coverage(polys, size_x, size_y, scale_x, scale_y, sub=8):
    """Share of each pixel inside the union of polys (non-zero winding), by sub scanlines per row
    and exact horizontal spans."""
    edges = []
    for poly in map(oriented, polys):
        for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
            if y0 != y1:
                edges.append((x0 * scale_x, y0 * scale_y, x1 * scale_x, y1 * scale_y))
    cover = [[0.0] * size_x for _ in range(size_y)]
    for row in range(size_y):
        line = cover[row]
        for s in range(sub):
            y = row + (s + 0.5) / sub
            crossings = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
            crossings.sort()
            winding, start = 0, 0.0
            for x, d in crossings:
                if winding == 0:
                    start = x
                winding += d
                if winding == 0:
                    add_span(line, start, x, 1.0 / sub)
    return cover


def add_span(line, x0, x1, weight):
    x0, x1 = max(0.0, x0), min(float(len(line)), x1)
    if x1 <= x0:
        return
    first, last = int(x0), min(int(x1), len(line) - 1)
    if first == last:
        line[first] += (x1 - x0) * weight
        return
    line[first] += (first + 1 - x0) * weight
    for i in range(first + 1, last):
        line[i] += weight
    line[last] += (x1 - last) * weight


def box_blur(cover, radius):
    if radius < 1:
        return cover
    h, w = len(cover), len(cover[0])

    def blur_line(values):
        n = len(values)
        out, acc = [0.0] * n, 0.0
        window = 2 * radius + 1
        for i in range(-radius, n + radius):
            if i + radius < n:
                acc += values[i + radius] if i + radius >= 0 else 0.0
            if i - radius - 1 >= 0:
                acc -= values[i - radius - 1]
            if 0 <= i < n:
                out[i] = acc / window
        return out

    rows = [blur_line(r) for r in cover]
    cols = [blur_line([rows[y][x] for y in range(h)]) for x in range(w)]
    return [[cols[x][y] for x in range(w)] for y in range(h)]


# --- the icon -----------------------------------------------------------------------------------

GROUND_TOP, GROUND_BOTTOM = (0xB0, 0x76, 0x38), (0x5C, 0x37, 0x17)
GROUND_EDGE = (0x3B, 0x22, 0x0D)
GOLD_LIGHT, GOLD_MID, GOLD_DEEP = (0xFF, 0xEC, 0xA8), (0xF0, 0xBE, 0x4A), (0xC0, 0x84, 0x1C)


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def over(dst, src, alpha):
    """Straight-alpha 'source over' on (r, g, b, a) with channels 0..1 for a."""
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    k = a * (1 - alpha)
    return tuple((s * alpha + d * k) / out_a for s, d in zip(src, (r, g, b))) + (out_a,)


def note_shapes():
    head = ellipse(0.405, 0.695, 0.150, 0.108, -24)
    stem_right = 0.548
    stem = [(stem_right - 0.062, 0.175), (stem_right, 0.175), (stem_right, 0.69), (stem_right - 0.062, 0.69)]
    flag = tapered_stroke((stem_right - 0.024, 0.222), (0.61, 0.33), (0.79, 0.34), (0.735, 0.59), 0.092, 0.030)
    return [head, stem, flag]


def draw_icon(size):
    sub = 16 if size <= 64 else 8
    ground_poly = rounded_rect(0.03, 0.03, 0.97, 0.97, 0.2)
    inner_poly = rounded_rect(0.045, 0.045, 0.955, 0.955, 0.185)
    ground = coverage([ground_poly], size, size, size, size, sub)
    inner = coverage([inner_poly], size, size, size, size, sub)
    note = coverage(note_shapes(), size, size, size, size, sub)
    shadow_polys = [[(x + 0.018, y + 0.026) for x, y in p] for p in note_shapes()]
    shadow = box_blur(coverage(shadow_polys, size, size, size, size, sub), max(1, round(size * 0.02)))

    rows = []
    for y in range(size):
        v = (y + 0.5) / size
        row = bytearray()
        for x in range(size):
            u = (x + 0.5) / size
            glow = max(0.0, 1 - math.hypot(u - 0.5, v - 0.42) / 0.55)
            face = mix(mix(GROUND_TOP, GROUND_BOTTOM, v), (0xC8, 0x8E, 0x48), 0.45 * glow * glow)
            px = (0.0, 0.0, 0.0, 0.0)
            px = over(px, GROUND_EDGE, min(1.0, ground[y][x]))
            px = over(px, face, min(1.0, inner[y][x]) * px[3])
            px = over(px, (0x24, 0x12, 0x04), 0.45 * min(1.0, shadow[y][x]) * min(1.0, inner[y][x]))
            shine = (u * 0.6 + v * 0.4)
            gold = mix(GOLD_LIGHT, GOLD_MID, shine / 0.55) if shine < 0.55 else mix(GOLD_MID, GOLD_DEEP,
                                                                                       (shine - 0.55) / 0.35)
            px = over(px, gold, min(1.0, note[y][x]))
            row += bytes(int(round(c)) for c in px[:3]) + bytes([int(round(px[3] * 255))])
        rows.append(bytes(row))
    return rows


def draw_mask():
    """The window outline: opaque inside the frame's rounded rectangle, transparent outside. Binary,
    so the window shape taken from it has no half-transparent edge to round either way."""
    rows = []
    r = FRAME_RADIUS
    for y in range(FRAME_HEIGHT):
        row = bytearray()
        for x in range(FRAME_WIDTH):
            cx = min(max(x + 0.5, r), FRAME_WIDTH - r)
            cy = min(max(y + 0.5, r), FRAME_HEIGHT - r)
            inside = math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r
            row += b"\xff\xff\xff\xff" if inside else b"\x00\x00\x00\x00"
        rows.append(bytes(row))
    return rows


def svg_path(poly, scale=256):
    return "M" + " L".join(f"{x * scale:.2f} {y * scale:.2f}" for x, y in poly) + " Z"


def hex_colour(rgb):
    return "#" + "".join(f"{int(round(c)):02x}" for c in rgb)


def write_svg(path):
    """The same icon as a scalable picture, for desktops that prefer one."""
    note = " ".join(svg_path(oriented(p)) for p in note_shapes())
    svg = f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hex_colour(GROUND_TOP)}"/>
      <stop offset="1" stop-color="{hex_colour(GROUND_BOTTOM)}"/>
    </linearGradient>
    <radialGradient id="glow" cx="0.5" cy="0.42" r="0.55">
      <stop offset="0" stop-color="#c88e48" stop-opacity="0.45"/>
      <stop offset="1" stop-color="#c88e48" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="gold" x1="0.2" y1="0.15" x2="0.8" y2="0.95">
      <stop offset="0" stop-color="{hex_colour(GOLD_LIGHT)}"/>
      <stop offset="0.55" stop-color="{hex_colour(GOLD_MID)}"/>
      <stop offset="1" stop-color="{hex_colour(GOLD_DEEP)}"/>
    </linearGradient>
    <filter id="soft" x="-0.2" y="-0.2" width="1.4" height="1.4">
      <feGaussianBlur stdDeviation="4"/>
    </filter>
  </defs>
  <path d="{svg_path(rounded_rect(0.03, 0.03, 0.97, 0.97, 0.2))}" fill="{hex_colour(GROUND_EDGE)}"/>
  <path d="{svg_path(rounded_rect(0.045, 0.045, 0.955, 0.955, 0.185))}" fill="url(#ground)"/>
  <path d="{svg_path(rounded_rect(0.045, 0.045, 0.955, 0.955, 0.185))}" fill="url(#glow)"/>
  <path d="{note}" fill="#241204" fill-opacity="0.45" fill-rule="nonzero" transform="translate(4.6 6.7)" filter="url(#soft)"/>
  <path d="{note}" fill="url(#gold)" fill-rule="nonzero"/>
</svg>
"""
    with open(path, "w") as out:
        out.write(svg)


def main():
    write_png(os.path.join(HERE, "mask.png"), FRAME_WIDTH, FRAME_HEIGHT, draw_mask())
    for size in ICON_SIZES:
        write_png(os.path.join(HERE, f"ulvex-{size}.png"), size, size, draw_icon(size))
    write_svg(os.path.join(HERE, "ulvex.svg"))


if __name__ == "__main__":
    main()
