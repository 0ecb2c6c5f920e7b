#!/usr/bin/python3
"""Builds the program's window pictures, icons and pointers.

    /usr/bin/python3 tools/art/make_images.py [--out DIR] [--preview DIR]

Everything is drawn from the sources next to this script:
  params.json        scene layout, colours, texts and fonts of the two
                     background pictures
  palette16.txt      the standard 16-colour palette of the 4-bit icons
  icons/*.txt        the 32x32 icons as pixel grids with a colour legend

Output (default DIR: src/resources/images of the source tree):
  mainBackground.jpg, lessonListBackground.jpg  baseline JFIF 1.01, 4:4:4
  windowIcon.ico, handPointer.ico, birdPointer.ico
With --preview, enlarged PNG views of the icons and copies of the pictures
are written to the given directory as well.

Needs Debian's python3-pil (Pillow) and fonts-noto-cjk.
"""

import argparse
import json
import math
import os
import random
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FONT_DIRS = ["/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/noto",
             "/usr/share/fonts"]


# --------------------------------------------------------------------------
# Icons
# --------------------------------------------------------------------------

def parse_hex(text):
    text = text.strip().lstrip("#")
    if len(text) != 6:
        raise ValueError("bad colour %r" % text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def load_palette16():
    colours = []
    with open(os.path.join(HERE, "palette16.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                colours.append(parse_hex(line))
    if len(colours) != 16:
        raise ValueError("palette16.txt must list 16 colours")
    return colours


def load_grid(path):
    """Reads an icon source: header lines, then 'grid' and the pixel rows."""
    bpp = None
    transparent = None
    legend = {}
    rows = []
    in_grid = False
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if in_grid:
                if line.strip():
                    rows.append(line.strip())
                continue
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == "bpp":
                bpp = int(words[1])
            elif words[0] == "transparent":
                transparent = words[1]
            elif words[0] == "colour":
                legend[words[1]] = parse_hex(words[2])
            elif words[0] == "grid":
                in_grid = True
            else:
                raise ValueError("%s: unknown line %r" % (path, line))
    if bpp not in (4, 8) or transparent is None:
        raise ValueError("%s: needs bpp 4|8 and a transparent character" % path)
    if len(rows) != 32 or any(len(r) != 32 for r in rows):
        bad = [(i, len(r)) for i, r in enumerate(rows) if len(r) != 32]
        raise ValueError("%s: grid must be 32x32 (rows: %d, bad: %s)"
                         % (path, len(rows), bad))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != transparent and ch not in legend:
                raise ValueError("%s: unknown colour %r at (%d,%d)" % (path, ch, x, y))
    return bpp, transparent, legend, rows


def icon_palette(bpp, legend, std16):
    """Returns (palette list, {char: index}); index 0 is always black."""
    if bpp == 4:
        palette = list(std16)
        lookup = {}
        for ch, rgb in legend.items():
            if rgb not in palette:
                raise ValueError("colour %02X%02X%02X of %r is not in the standard "
                                 "16-colour palette" % (rgb + (ch,)))
            lookup[ch] = palette.index(rgb)
        return palette, lookup
    palette = list(std16)
    lookup = {}
    for ch, rgb in legend.items():
        if rgb not in palette:
            palette.append(rgb)
        lookup[ch] = palette.index(rgb)
    if len(palette) > 256:
        raise ValueError("too many colours")
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette, lookup


def build_ico(bpp, transparent, legend, rows, std16):
    """Encodes one 32x32 icon image: ICONDIR, one entry, BITMAPINFOHEADER,
    palette (BGRx), XOR bitmap and AND mask, rows bottom-up.  Transparent
    pixels get mask bit 1 over palette index 0 (black), so nothing is
    inverted; opaque pixels have mask bit 0."""
    size = 32
    palette, lookup = icon_palette(bpp, legend, std16)
    assert palette[0] == (0, 0, 0)
    xor_stride = ((size * bpp + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = rows[y]
        indices = [0 if ch == transparent else lookup[ch] for ch in row]
        line = bytearray()
        if bpp == 8:
            line += bytes(indices)
        else:
            for x in range(0, size, 2):
                line.append((indices[x] << 4) | indices[x + 1])
        line += b"\0" * (xor_stride - len(line))
        xor += line
        bits = bytearray(and_stride)
        for x, ch in enumerate(row):
            if ch == transparent:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + pal + bytes(xor) + bytes(mask)
    colour_count = 16 if bpp == 4 else 0
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bpp,
                        len(image), 6 + 16)
    return icondir + entry + image


def icon_preview(bpp, transparent, legend, rows, scale=12):
    """An enlarged RGBA view of an icon on a checkerboard, plus a 1:1 copy."""
    img = Image.new("RGBA", (32, 32))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            img.putpixel((x, y), (0, 0, 0, 0) if ch == transparent
                         else legend[ch] + (255,))
    big = img.resize((32 * scale, 32 * scale), Image.NEAREST)
    board = Image.new("RGBA", big.size, (255, 255, 255, 255))
    d = ImageDraw.Draw(board)
    for y in range(32):
        for x in range(32):
            if (x + y) % 2:
                d.rectangle([x * scale, y * scale, x * scale + scale - 1,
                             y * scale + scale - 1], fill=(215, 220, 230, 255))
    board.alpha_composite(big)
    sheet = Image.new("RGBA", (board.width + 120, board.height), (240, 240, 240, 255))
    sheet.paste(board, (0, 0))
    for i, bg in enumerate([(255, 255, 255), (212, 208, 200), (10, 36, 106)]):
        tile = Image.new("RGBA", (40, 40), bg + (255,))
        tile.alpha_composite(img, (4, 4))
        sheet.paste(tile, (board.width + 40, 20 + i * 60))
    return sheet.convert("RGB")


# --------------------------------------------------------------------------
# JPEG output
# --------------------------------------------------------------------------

def jpeg_segments(data):
    """Yields (marker, payload) of the header segments up to SOS."""
    if data[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG")
    pos = 2
    while pos < len(data):
        if data[pos] != 0xFF:
            raise ValueError("bad marker at %d" % pos)
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        yield marker, pos, data[pos + 4:pos + 2 + length]
        if marker == 0xDA:
            return
        pos += 2 + length


def save_jpeg(img, path, quality):
    img.convert("RGB").save(path, "JPEG", quality=quality, subsampling=0,
                            progressive=False, optimize=False)
    data = bytearray(open(path, "rb").read())
    segs = list(jpeg_segments(bytes(data)))
    marker, pos, payload = segs[0]
    if marker != 0xE0 or payload[:5] != b"JFIF\0":
        raise ValueError("%s: encoder wrote no JFIF APP0" % path)
    if payload[5:7] != b"\x01\x01":
        data[pos + 4 + 5:pos + 4 + 7] = b"\x01\x01"
        open(path, "wb").write(bytes(data))
    sofs = [(m, p) for m, _, p in segs if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC)]
    if len(sofs) != 1 or sofs[0][0] != 0xC0:
        raise ValueError("%s: not baseline" % path)
    sof = sofs[0][1]
    prec, h, w, n = struct.unpack(">BHHB", sof[:6])
    comps = [sof[6 + 3 * i:9 + 3 * i] for i in range(n)]
    if prec != 8 or (w, h) != img.size or n != 3 or any(c[1] != 0x11 for c in comps):
        raise ValueError("%s: unexpected frame header" % path)


# --------------------------------------------------------------------------
# Drawing helpers
# --------------------------------------------------------------------------

def find_font(family, size):
    """Opens the named face (e.g. 'Noto Serif CJK SC', style) from a .ttc."""
    name, style = family
    for d in FONT_DIRS:
        if not os.path.isdir(d):
            continue
        for base, _, files in os.walk(d):
            for fn in sorted(files):
                if not fn.lower().endswith((".ttc", ".otf", ".ttf")):
                    continue
                path = os.path.join(base, fn)
                for index in range(16):
                    try:
                        font = ImageFont.truetype(path, size, index=index)
                    except OSError:
                        break
                    if font.getname() == (name, style):
                        return font
    raise SystemExit("font %s %s not found (apt-get install fonts-noto-cjk)" % (name, style))


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(lerp(a, b, t))) for a, b in zip(c1, c2))


def vertical_gradient(size, stops):
    """stops: list of (position 0..1, rgb)."""
    w, h = size
    col = Image.new("RGB", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                col.putpixel((0, y), mix(c0, c1, (t - p0) / max(1e-6, p1 - p0)))
                break
        else:
            col.putpixel((0, y), stops[-1][1] if t > stops[-1][0] else stops[0][1])
    return col.resize((w, h))


def ramp_mask(size, x0, x1, v0=0, v1=255):
    """A horizontal 'L' ramp from v0 at x0 to v1 at x1."""
    w, h = size
    line = Image.new("L", (w, 1))
    for i in range(w):
        t = max(0.0, min(1.0, (i - x0) / max(1e-6, x1 - x0)))
        line.putpixel((i, 0), int(lerp(v0, v1, t)))
    return line.resize((w, h))


def noise(size, sigma, blur=0, seed=None):
    """Gaussian grey noise around 128 (Pillow's generator is unseeded, so a
    seeded one is used to keep the output reproducible)."""
    rnd = random.Random(seed)
    w, h = size
    data = bytes(max(0, min(255, int(rnd.gauss(128, sigma)))) for _ in range(w * h))
    img = Image.frombytes("L", size, data)
    if blur:
        img = img.filter(ImageFilter.GaussianBlur(blur))
    return img


def paste_colour(base, colour, mask):
    base.paste(Image.new(base.mode, base.size, colour), (0, 0), mask)


def soft_layer(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def text_mask(size, font, xy, text, direction=None, spacing=0):
    m = Image.new("L", size, 0)
    d = ImageDraw.Draw(m)
    if direction == "ttb":
        x, y = xy
        for ch in text:
            bbox = font.getbbox(ch)
            cw = bbox[2] - bbox[0]
            d.text((x - cw / 2 - bbox[0], y), ch, font=font, fill=255)
            y += font.size + spacing
    else:
        d.text(xy, text, font=font, fill=255)
    return m


def gold_text(img, font, xy, text, p, direction=None, spacing=0, shadow=True):
    """Gold lettering: vertical metallic gradient, dark rim and soft shadow."""
    w, h = img.size
    m = text_mask(img.size, font, xy, text, direction, spacing)
    bbox = m.getbbox()
    if not bbox:
        return
    if shadow:
        sh = m.filter(ImageFilter.GaussianBlur(p.get("shadow_blur", 6)))
        sh = ImageChops.offset(sh, p.get("shadow_dx", 3), p.get("shadow_dy", 4))
        sh = sh.point(lambda v: int(v * p.get("shadow_alpha", 0.75)))
        paste_colour(img, tuple(p["shadow"]), sh)
    rim = m.filter(ImageFilter.MaxFilter(p.get("rim", 3)))
    paste_colour(img, tuple(p["rim_colour"]), rim)
    top, bottom = bbox[1], bbox[3]
    grad = Image.new("RGB", (1, h))
    stops = [(s[0], tuple(s[1])) for s in p["stops"]]
    for y in range(h):
        t = (y - top) / max(1, bottom - top)
        t = max(0.0, min(1.0, t))
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                grad.putpixel((0, y), mix(c0, c1, (t - p0) / max(1e-6, p1 - p0)))
                break
    img.paste(grad.resize((w, h)), (0, 0), m)


# --------------------------------------------------------------------------
# Main window background: an avenue of trees beside a misty lawn
# --------------------------------------------------------------------------

class Camera:
    def __init__(self, p, s):
        self.s = s
        self.f = p["focal"] * s
        self.h = p["eye_height"]
        self.vx = p["vanishing_x"] * s
        self.hy = p["horizon"] * s

    def project(self, x, y, z):
        """World metres (x right, y up, z forward) to picture pixels."""
        return (self.vx + self.f * x / z, self.hy - self.f * (y - self.h) / z)

    def scale(self, z):
        return self.f / z


def draw_main(p, fonts):
    s = p["supersample"]
    W, H = p["size"][0] * s, p["size"][1] * s
    rnd = random.Random(p["seed"])
    cam = Camera(p, s)
    col = {k: tuple(v) for k, v in p["colours"].items()}
    mist = col["mist"]
    hy = cam.hy

    # Sky: cool blue-grey above, bright milky haze at the horizon.
    img = vertical_gradient((W, H), [(0.0, col["sky_top"]),
                                     (hy / H, col["sky_horizon"]),
                                     (1.0, col["sky_horizon"])])
    glow = Image.new("L", (W, H), 0)
    gd = ImageDraw.Draw(glow)
    gx, gy = p["sun"][0] * s, p["sun"][1] * s
    for r, a in ((420, 60), (260, 90), (140, 120)):
        gd.ellipse([gx - r * s, gy - r * s * 0.8, gx + r * s, gy + r * s * 0.8], fill=a)
    glow = glow.filter(ImageFilter.GaussianBlur(90 * s))
    paste_colour(img, col["sun_glow"], glow)

    # Far tree line, half drowned in the haze.
    far = soft_layer((W, H))
    fd = ImageDraw.Draw(far)
    x = 0
    while x < W:
        hgt = rnd.uniform(18, 46) * s
        w = rnd.uniform(14, 34) * s
        c = mix(col["far_trees"], mist, rnd.uniform(0.0, 0.35))
        fd.ellipse([x - w, hy - hgt, x + w, hy + 8 * s], fill=c + (255,))
        x += rnd.uniform(8, 20) * s
    far = far.filter(ImageFilter.GaussianBlur(2.5 * s))
    img.paste(far, (0, 0), far)

    # Lawn: bright green near the viewer, yellow-green and pale far away.
    lawn = vertical_gradient((W, H - int(hy)), [(0.0, col["lawn_far"]),
                                                 (0.25, col["lawn_mid"]),
                                                 (1.0, col["lawn_near"])])
    tex = noise((W // (3 * s), (H - int(hy)) // (2 * s)), p["lawn_grain"], blur=0.7,
                seed=p["seed"] + 1)
    tex = tex.resize(lawn.size, Image.BICUBIC)
    lawn = Image.merge("RGB", [ImageChops.add(ch, tex, 1, -128) for ch in lawn.split()])
    img.paste(lawn, (0, int(hy)))
    # Mowing stripes running towards the vanishing point.
    stripes = Image.new("L", (W, H), 0)
    sd = ImageDraw.Draw(stripes)
    x = p["stripes"]["from"]
    while x < p["stripes"]["to"]:
        w = p["stripes"]["width"]
        a = cam.project(x, 0, 0.8)
        b = cam.project(x + w, 0, 0.8)
        c = cam.project(x + w, 0, 400)
        d_ = cam.project(x, 0, 400)
        sd.polygon([a, b, c, d_], fill=p["stripes"]["alpha"])
        x += 2 * w
    stripes = stripes.filter(ImageFilter.GaussianBlur(2 * s))
    paste_colour(img, col["lawn_sun"], stripes)

    trees = []
    for row in p["rows"]:
        for i in range(row["count"]):
            z = row["z0"] + i * row["spacing"] + rnd.uniform(-0.4, 0.4)
            trees.append((z, row["x"] + rnd.uniform(-0.25, 0.25)))
    trees.sort(reverse=True)
    t = p["tree"]

    def haze(z):
        return 1.0 - math.exp(-z / t["haze_distance"])

    # Shadows of the crowns on the lawn (sun behind, to the right).
    shade = Image.new("L", (W, H), 0)
    sd = ImageDraw.Draw(shade)
    for z, X in trees:
        pts = []
        for k in range(24):
            a = 2 * math.pi * k / 24
            wx = X + t["shadow_dx"] + math.cos(a) * t["crown_radius"] * 1.2
            wz = z + t["shadow_dz"] + math.sin(a) * t["crown_radius"] * 1.6
            if wz < 0.6:
                wz = 0.6
            pts.append(cam.project(wx, 0, wz))
        sd.polygon(pts, fill=int(150 * (1 - haze(z))))
    shade = shade.filter(ImageFilter.GaussianBlur(6 * s))
    lawn_mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(lawn_mask).rectangle([0, hy, W, H], fill=255)
    shade = ImageChops.multiply(shade, lawn_mask)
    paste_colour(img, col["lawn_shadow"], shade)

    # Dappled sun patches in the shade.
    spots = soft_layer((W, H))
    spd = ImageDraw.Draw(spots)
    for _ in range(70):
        z = rnd.uniform(2.0, 20)
        X = rnd.uniform(-6, 1.0)
        cx, cy = cam.project(X, 0, z)
        r = cam.scale(z) * rnd.uniform(0.15, 0.5)
        spd.ellipse([cx - r, cy - r * 0.2, cx + r, cy + r * 0.2],
                    fill=col["lawn_sun"] + (int(70 * (1 - haze(z))),))
    spots = spots.filter(ImageFilter.GaussianBlur(4 * s))
    img.paste(spots, (0, 0), spots)

    # Trees, far to near.
    bark_tex = noise((W // (2 * s), H // (14 * s)), 45, seed=p["seed"] + 2)
    bark_tex = bark_tex.resize((W, H), Image.BICUBIC).point(lambda v: max(0, min(255, (v - 128) * 3)))
    leaf_mask = Image.new("L", (W, H), 0)
    for z, X in trees:
        draw_tree(img, cam, rnd, z, X, t, col, haze(z), s, bark_tex, leaf_mask)
    # Fine leaf texture over the crowns.
    lt = noise((W // s, H // s), p["leaf_grain"], blur=0.6,
               seed=p["seed"] + 3).resize((W, H), Image.BICUBIC)
    img = Image.merge("RGB", [Image.composite(ImageChops.add(ch, lt, 1, -128), ch, leaf_mask)
                              for ch in img.split()])

    # Foreground grass blades.
    gl = soft_layer((W, H))
    gd = ImageDraw.Draw(gl)
    for _ in range(p["grass_blades"]):
        x = rnd.uniform(0, W)
        y = rnd.uniform(hy + 120 * s, H + 10 * s)
        depth = (y - hy) / (H - hy)
        L = rnd.uniform(4, 11) * s * depth
        lean = rnd.uniform(-0.5, 0.5) * L
        c = mix(col["grass_dark"], col["grass_light"], rnd.random())
        gd.line([(x, y), (x + lean, y - L)], fill=c + (int(150 * depth),), width=max(1, int(s * depth)))
    gl = gl.filter(ImageFilter.GaussianBlur(0.6 * s))
    img.paste(gl, (0, 0), gl)

    # Mist: thick on the right and along the horizon.
    ramp = ramp_mask((W, H), p["mist_from_x"] * s, W, v0=0, v1=255)
    bell = Image.new("L", (1, H))
    for y in range(H):
        d = (y - hy) / H
        bell.putpixel((0, y), int(255 * math.exp(-(d / 0.16) ** 2 if d > 0 else -(d / 0.42) ** 2)))
    bell = bell.resize((W, H))
    m = ImageChops.multiply(ramp, bell).point(lambda v: int(v * p["mist_strength"]))
    paste_colour(img, mist, m)
    haze_all = bell.point(lambda v: int(v * p["haze_strength"]))
    paste_colour(img, mist, haze_all)

    # Soft rays of light falling from the upper right.
    rays = Image.new("L", (W, H), 0)
    rd = ImageDraw.Draw(rays)
    for k in range(p["rays"]):
        x0 = gx + rnd.uniform(-200, 80) * s
        ang = math.radians(rnd.uniform(112, 135))
        wdt = rnd.uniform(10, 40) * s
        L = 900 * s
        x1, y1 = x0 + math.cos(ang) * L, gy + math.sin(ang) * L
        rd.polygon([(x0, gy), (x0 + wdt * 0.3, gy), (x1 + wdt, y1), (x1 - wdt, y1)],
                   fill=rnd.randint(18, 40))
    rays = rays.filter(ImageFilter.GaussianBlur(14 * s))
    paste_colour(img, col["sun_glow"], rays)

    # Gentle vignette.
    vig = Image.new("L", (W, H), 0)
    ImageDraw.Draw(vig).ellipse([-W * 0.25, -H * 0.3, W * 1.25, H * 1.3], fill=255)
    vig = vig.filter(ImageFilter.GaussianBlur(120 * s))
    vig = ImageChops.invert(vig).point(lambda v: int(v * p["vignette"]))
    paste_colour(img, (20, 30, 15), vig)

    # Inscription on the nearest trunk.
    ins = p["inscription"]
    f_ins = fonts(ins["font"], int(ins["size"] * s))
    m = text_mask((W, H), f_ins, (ins["x"] * s, ins["y"] * s), ins["text"],
                  direction="ttb", spacing=int(ins["spacing"] * s))
    dark = ImageChops.offset(m, -s, -s).point(lambda v: int(v * 0.8))
    paste_colour(img, tuple(ins["shadow"]), dark)
    paste_colour(img, tuple(ins["colour"]), m)

    # Title and slogan.
    ti = p["title"]
    f_title = fonts(ti["font"], int(ti["size"] * s))
    gold = dict(p["gold"])
    gold["rim"] = 2 * (ti["rim"] * s // 2) + 1
    gold["shadow_blur"] = ti["shadow_blur"] * s
    gold["shadow_dx"], gold["shadow_dy"] = ti["shadow_dx"] * s, ti["shadow_dy"] * s
    while f_title.getlength(ti["text"]) > ti["max_width"] * s:
        f_title = fonts(ti["font"], f_title.size - s)
    tw = f_title.getlength(ti["text"])
    tx = ti["centre_x"] * s - tw / 2
    gold_text(img, f_title, (tx, ti["y"] * s), ti["text"], gold)
    sl = p["slogan"]
    f_sl = fonts(sl["font"], int(sl["size"] * s))
    gold["rim"] = 2 * (sl["rim"] * s // 2) + 1
    gold["shadow_blur"] = sl["shadow_blur"] * s
    gold["shadow_dx"], gold["shadow_dy"] = sl["shadow_dx"] * s, sl["shadow_dy"] * s
    while f_sl.getlength(sl["text"]) > ti["max_width"] * s:
        f_sl = fonts(sl["font"], f_sl.size - s)
    sw = f_sl.getlength(sl["text"])
    gold_text(img, f_sl, (ti["centre_x"] * s - sw / 2, sl["y"] * s), sl["text"], gold)

    return img.resize(tuple(p["size"]), Image.LANCZOS)


def draw_tree(img, cam, rnd, z, X, t, col, hz, s, bark_tex, leaf_mask):
    W, H = img.size
    k = cam.scale(z)
    fog = col["mist"]
    base = cam.project(X, 0, z)
    trunk_top = cam.project(X, t["trunk_height"], z)[1]
    r0 = t["trunk_radius"] * k
    r1 = r0 * 0.6
    lean = rnd.uniform(-0.03, 0.03) * (base[1] - trunk_top)

    # Soft contact shadow where the trunk meets the lawn.
    sh = soft_layer((W, H))
    ImageDraw.Draw(sh).ellipse([base[0] - r0 * 2.6, base[1] - r0 * 0.35,
                                base[0] + r0 * 1.4, base[1] + r0 * 0.45],
                               fill=col["lawn_shadow"] + (int(170 * (1 - hz)),))
    sh = sh.filter(ImageFilter.GaussianBlur(max(1.0, r0 * 0.3)))
    img.paste(sh, (0, 0), sh)

    # Trunk: a round column, dark on the shaded left, lit on the right,
    # with vertical bark texture.
    layer = soft_layer((W, H))
    d = ImageDraw.Draw(layer)
    strips = 16
    for i in range(strips):
        u0, u1 = -1 + 2 * i / strips, -1 + 2 * (i + 1) / strips
        light = 0.5 + 0.5 * math.sin(math.radians(35) + math.asin(max(-1, min(1, (u0 + u1) / 2))))
        light = max(0.0, light) ** 1.6
        if i in (0, strips - 1):
            light *= 0.45
        c = mix(mix(col["bark"], col["bark_lit"], light), fog, hz)
        d.polygon([(base[0] + u0 * r0, base[1] + 2 * s), (base[0] + u1 * r0, base[1] + 2 * s),
                   (base[0] + lean + u1 * r1, trunk_top), (base[0] + lean + u0 * r1, trunk_top)],
                  fill=c + (255,))
    # Branches reaching into the crown.
    bark = mix(col["bark"], fog, hz)
    for _ in range(t["branches"]):
        side = rnd.choice((-1, 1))
        a = math.radians(-90 + side * rnd.uniform(20, 45))
        y0 = cam.project(X, rnd.uniform(t["crown_centre"] - t["crown_height"] * 0.6,
                                        t["crown_centre"]), z)[1]
        L = rnd.uniform(1.0, 2.2) * k
        x0 = base[0] + lean * (base[1] - y0) / max(1, base[1] - trunk_top)
        d.line([(x0, y0), (x0 + math.cos(a) * L, y0 + math.sin(a) * L)],
               fill=bark + (255,), width=max(1, int(r0 * rnd.uniform(0.25, 0.45))))
    alpha = layer.split()[3]
    if r0 > 4 * s:
        # Bark texture only where it can be seen.
        tex = ImageChops.multiply(bark_tex, alpha.point(lambda v: int(v * (1 - hz))))
        rgb = layer.convert("RGB")
        dark = ImageChops.multiply(rgb, Image.new("RGB", rgb.size, (120, 110, 100)))
        rgb.paste(dark, (0, 0), tex)
        layer = Image.merge("RGBA", rgb.split() + (alpha,))
    # Grass growing up around the foot of the trunk.
    d = ImageDraw.Draw(layer)
    blades = int(max(24, r0 / s * 8))
    for _ in range(blades):
        x = base[0] + rnd.uniform(-1.25, 1.25) * r0
        y = base[1] + rnd.uniform(-0.05, 0.25) * r0 + s
        L = rnd.uniform(0.12, 0.45) * r0 + 1.5 * s
        c = mix(mix(col["lawn_shadow"], col["lawn_near"], rnd.random()), fog, hz)
        d.line([(x, y), (x + rnd.uniform(-0.35, 0.35) * L, y - L)], fill=c + (255,),
               width=max(1, int(min(2.5 * s, r0 * 0.06))))
    layer = layer.filter(ImageFilter.GaussianBlur(max(0.5, 0.5 * s)))
    img.paste(layer, (0, 0), layer)

    # Crown: many small leafy clumps, each shaded from the upper right, the
    # ones at the back and bottom darker; distant crowns fade into the haze.
    cx, cy = cam.project(X + 0.2, t["crown_centre"], z)
    rx, ry = t["crown_radius"] * k, t["crown_height"] * k
    crown = soft_layer((W, H))
    cd = ImageDraw.Draw(crown)
    bsz = max(1.0 * s, t["clump_size"] * k)
    n = int(t["clumps"] * min(1.0, 0.35 + k / (60 * s)))
    clumps = []
    for _ in range(n):
        a = rnd.uniform(0, 2 * math.pi)
        rr = math.sqrt(rnd.random()) ** 0.7
        x = cx + math.cos(a) * rx * rr * rnd.uniform(0.8, 1.05)
        y = cy + math.sin(a) * ry * rr
        depth = rnd.random()
        clumps.append((depth, x, y, bsz * rnd.uniform(0.6, 1.3)))
    clumps.sort()
    pal = [tuple(col[k_]) for k_ in ("leaf_deep", "leaf_dark", "leaf_mid", "leaf_mid2",
                                        "leaf_light", "leaf_sun")]

    def leaf(level):
        level = max(0.0, min(0.999, level)) * (len(pal) - 1)
        i = int(level)
        return mix(mix(pal[i], pal[i + 1], level - i), fog, hz)

    for depth, x, y, r in clumps:
        # Light: higher and further right (towards the sun) is brighter.
        lx = (x - cx) / rx
        ly = (y - cy) / ry
        base_l = 0.25 + 0.35 * depth + 0.18 * lx - 0.22 * ly + rnd.uniform(-0.1, 0.1)
        cd.ellipse([x - r, y - r * 0.8, x + r, y + r * 0.8], fill=leaf(base_l - 0.25) + (255,))
        r2 = r * 0.72
        ox, oy = r * 0.18, -r * 0.16
        cd.ellipse([x + ox - r2, y + oy - r2 * 0.8, x + ox + r2, y + oy + r2 * 0.8],
                   fill=leaf(base_l) + (255,))
        if base_l > 0.45:
            r3 = r * 0.35
            ox, oy = r * 0.35, -r * 0.32
            cd.ellipse([x + ox - r3, y + oy - r3 * 0.8, x + ox + r3, y + oy + r3 * 0.8],
                       fill=leaf(base_l + 0.22) + (255,))
    crown = crown.filter(ImageFilter.GaussianBlur(max(0.5 * s, min(2.0 * s, hz * 3 * s))))
    img.paste(crown, (0, 0), crown)
    leaf_mask.paste(255, (0, 0), crown.split()[3].point(lambda v: int(v * (1 - hz))))


# --------------------------------------------------------------------------
# Lesson-list background: a white board on a cloudy sky, grass at the foot
# --------------------------------------------------------------------------

def catmull_rom(points, closed=True, steps=8):
    """Samples a Catmull-Rom spline through the points."""
    pts = list(points)
    n = len(pts)
    if n < 3:
        return pts
    out = []
    count = n if closed else n - 1
    for i in range(count):
        p0 = pts[(i - 1) % n] if closed else pts[max(0, i - 1)]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed else pts[min(n - 1, i + 2)]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t
                                    + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2
                                    + (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3)
                             for j in (0, 1)))
    if not closed:
        out.append(pts[-1])
    return out


def draw_figure(img, prims, palette, s):
    """Draws a list of vector primitives, as written in params.json under
    'figures'.  Each is {"type", "points", "fill", "outline", "width"} with
    points in picture pixels and colours named from the scene's colours:
      ellipse   two points: the bounding box
      polygon   straight-edged outline
      smooth    closed Catmull-Rom curve through the points
      line      open polyline, fill colour 'width' wide, rimmed with the
                outline colour ('rim' pixels each side)
      curve     like line, but a Catmull-Rom curve through the points"""
    layer = soft_layer(img.size)
    d = ImageDraw.Draw(layer)

    def colour(name):
        return tuple(palette[name]) + (255,) if name else None

    for pr in prims:
        kind = pr["type"]
        pts = [(x * s, y * s) for x, y in pr["points"]]
        fill = colour(pr.get("fill"))
        line = colour(pr.get("outline"))
        w = int(round(pr.get("width", 1) * s))
        if kind == "ellipse":
            (x0, y0), (x1, y1) = pts
            d.ellipse([x0, y0, x1, y1], fill=fill, outline=line, width=w if line else 0)
        elif kind in ("polygon", "smooth"):
            if kind == "smooth":
                pts = catmull_rom(pts)
            d.polygon(pts, fill=fill)
            if line:
                d.line(pts + [pts[0]], fill=line, width=w, joint="curve")
        elif kind in ("line", "curve"):
            if kind == "curve":
                pts = catmull_rom(pts, closed=False)
            if line:
                d.line(pts, fill=line, width=w + 2 * int(pr.get("rim", 1) * s), joint="curve")
            d.line(pts, fill=fill, width=w, joint="curve")
        else:
            raise ValueError("unknown primitive %r" % kind)
    img.paste(layer, (0, 0), layer)


def rotate_pts(pts, cx, cy, ang):
    ca, sa = math.cos(ang), math.sin(ang)
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in pts]


def draw_daisy(d, cx, cy, r, col, s, rnd):
    cx, cy, r = cx * s, cy * s, r * s
    petals = 13
    start = rnd.uniform(0, math.pi)
    for i in range(petals):
        a = start + 2 * math.pi * i / petals + rnd.uniform(-0.06, 0.06)
        pl, pw = r * rnd.uniform(0.92, 1.05), r * 0.2
        shape = [(pl * 0.2 + pl * 0.8 * (1 - math.cos(t)) / 2, pw * math.sin(t) ** 0.8)
                 for t in [math.pi * k / 12 for k in range(13)]]
        shape += [(x, -y) for x, y in reversed(shape)]
        pts = rotate_pts(shape, cx, cy, a)
        d.polygon(pts, fill=tuple(col["petal"]) + (255,))
        d.line(pts + [pts[0]], fill=tuple(col["petal_dark"]) + (255,), width=max(1, s // 2))
    d.ellipse([cx - r * 0.32, cy - r * 0.32, cx + r * 0.32, cy + r * 0.32],
              fill=tuple(col["daisy_ring"]) + (255,))
    d.ellipse([cx - r * 0.24, cy - r * 0.26, cx + r * 0.22, cy + r * 0.2],
              fill=tuple(col["daisy_centre"]) + (255,))


def grass_blade(d, x, base_y, tip_y, lean, width, colour, edge, s):
    pts_l, pts_r = [], []
    steps = 10
    for i in range(steps + 1):
        t = i / steps
        y = lerp(base_y, tip_y, t)
        x_c = x + lean * t * t
        w = width * (1 - t) ** 0.9 / 2
        pts_l.append(((x_c - w) * s, y * s))
        pts_r.append(((x_c + w) * s, y * s))
    poly = pts_l + list(reversed(pts_r))
    d.polygon(poly, fill=colour + (255,))
    d.line(pts_l, fill=edge + (255,), width=max(1, s // 2))


def draw_lesson_list(p, fonts):
    s = p["supersample"]
    W, H = p["size"][0] * s, p["size"][1] * s
    rnd = random.Random(p["seed"])
    col = {k: tuple(v) for k, v in p["colours"].items()}

    # Pale blue sky with soft clouds.
    img = vertical_gradient((W, H), [(0.0, col["sky_top"]), (1.0, col["sky_bottom"])])
    for cl in p["clouds"]:
        cx, cy, w, h = cl
        layer = soft_layer((W, H))
        d = ImageDraw.Draw(layer)
        puffs = []
        for _ in range(int(w / 6)):
            px = rnd.uniform(-w / 2, w / 2)
            r = rnd.uniform(0.35, 0.6) * h * (1 - abs(px) / w)
            py = rnd.uniform(-h * 0.15, h * 0.25) - r * 0.3
            puffs.append((px, py, r))
        for px, py, r in puffs:  # shaded underside
            d.ellipse([(cx + px - r) * s, (cy + py - r + r * 0.25) * s,
                       (cx + px + r) * s, (cy + py + r + r * 0.25) * s],
                      fill=col["cloud_shade"] + (255,))
        for px, py, r in puffs:
            d.ellipse([(cx + px - r) * s, (cy + py - r) * s, (cx + px + r) * s,
                       (cy + py + r) * s], fill=col["cloud"] + (255,))
        layer = layer.filter(ImageFilter.GaussianBlur(1.5 * s))
        img.paste(layer, (0, 0), layer)

    # The board: soft shadow, white face, thin lilac rim and inner line.
    x0, y0, x1, y1 = [v * s for v in p["panel"]]
    rad = p["panel_radius"] * s
    sh = Image.new("L", (W, H), 0)
    ImageDraw.Draw(sh).rounded_rectangle([x0 + 3 * s, y0 + 4 * s, x1 + 3 * s, y1 + 4 * s],
                                         radius=rad, fill=110)
    sh = sh.filter(ImageFilter.GaussianBlur(5 * s))
    paste_colour(img, col["panel_shadow"], sh)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([x0, y0, x1, y1], radius=rad, fill=col["panel"],
                        outline=col["panel_rim"], width=int(p["panel_rim_width"] * s))
    ins = p["panel_inner_line"] * s
    d.rounded_rectangle([x0 + ins, y0 + ins, x1 - ins, y1 - ins], radius=rad - ins,
                        outline=col["panel_inner"], width=max(1, s // 2))

    # Grass band: a back row of blades, the crane and the flowers standing
    # in it, a front row of blades.
    g = p["grass"]
    keep = p["keep_white"]
    guard = p["keep_white_guard"]

    def tip_limit(x):
        if keep[0] - guard <= x <= keep[2] + guard:
            return keep[3] + guard + g["tip_margin"]
        return g["top_outside"]

    def blades(count, shade, width_range):
        layer = soft_layer((W, H))
        d = ImageDraw.Draw(layer)
        for _ in range(count):
            x = rnd.uniform(-10, p["size"][0] + 10)
            base = p["size"][1] + 4
            height = rnd.uniform(*g["height"])
            lean = rnd.uniform(-g["lean"], g["lean"])
            tip = max(base - height, tip_limit(x) + 0.0, tip_limit(x + lean) + 0.0)
            c = mix(col["grass_dark"], col["grass_light"], min(1.0, rnd.random() * shade))
            grass_blade(d, x, base, tip, lean, rnd.uniform(*width_range), c,
                        mix(c, (20, 60, 20), 0.35), s)
        return layer

    mound = soft_layer((W, H))
    md = ImageDraw.Draw(mound)
    top = [(x * s, (g["mound_top"] + 6 * math.sin(x / 37.0) + 4 * math.sin(x / 13.0)) * s)
           for x in range(-10, p["size"][0] + 20, 10)]
    md.polygon(top + [(W + 20 * s, H + 10 * s), (-10 * s, H + 10 * s)], fill=col["grass_dark"] + (255,))
    mound = mound.filter(ImageFilter.GaussianBlur(1.5 * s))
    img.paste(mound, (0, 0), mound)
    back = blades(g["back_count"], 0.6, g["width"])
    img.paste(back, (0, 0), back)

    figs = p["figures"]
    for name in p["figure_order"]:
        draw_figure(img, figs[name], col, s)

    stems = soft_layer((W, H))
    sd = ImageDraw.Draw(stems)
    for (cx, cy, r) in p["daisies"]:
        pts = catmull_rom([(cx * s, (p["size"][1] + 5) * s), ((cx - 4) * s, (cy + 30) * s),
                           (cx * s, cy * s)], closed=False)
        sd.line(pts, fill=col["stem"] + (255,), width=int(2.2 * s), joint="curve")
        for side in (-1, 1):
            ly = cy + rnd.uniform(28, 42)
            leaf = [(0, 0), (side * 7, -4), (side * 14, -3), (side * 7, 1)]
            sd.polygon([((cx - 3 + x) * s, (ly + y) * s) for x, y in leaf], fill=col["stem"] + (255,))
    img.paste(stems, (0, 0), stems)
    heads = soft_layer((W, H))
    hd = ImageDraw.Draw(heads)
    for (cx, cy, r) in p["daisies"]:
        draw_daisy(hd, cx, cy, r, col, s, rnd)
    img.paste(heads, (0, 0), heads)

    front = blades(g["front_count"], 1.0, g["width_front"])
    img.paste(front, (0, 0), front)

    out = img.resize(tuple(p["size"]), Image.LANCZOS)
    # The titles are drawn on this area: it must stay blank.
    area = out.crop((keep[0], keep[1], keep[2] + 1, keep[3] + 1))
    lo = min(ch[0] for ch in area.getextrema())
    if lo < 254:
        raise SystemExit("lesson-list background: the title area is not blank (min %d)" % lo)
    return out


# --------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "src", "resources", "images"))
    ap.add_argument("--preview", help="also write enlarged previews here")
    ap.add_argument("only", nargs="*", help="build only these output files")
    args = ap.parse_args()

    with open(os.path.join(HERE, "params.json"), encoding="utf-8") as f:
        params = json.load(f)
    os.makedirs(args.out, exist_ok=True)
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    wanted = lambda name: not args.only or name in args.only

    cache = {}

    def fonts(family, size):
        key = (tuple(family), size)
        if key not in cache:
            cache[key] = find_font(tuple(family), size)
        return cache[key]

    std16 = load_palette16()
    for name, src in params["icons"].items():
        if not wanted(name):
            continue
        grid = load_grid(os.path.join(HERE, src))
        data = build_ico(*grid, std16)
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        print("%-26s %5d bytes" % (name, len(data)))
        if args.preview:
            icon_preview(*grid).save(os.path.join(args.preview, name + ".png"))
        if name == params.get("desktop_icon_from"):
            # Desktops want PNG icons: the window icon again, for the menu entry.
            desktop = os.path.join(ROOT, "src", "resources", "desktop", "zandari.png")
            os.makedirs(os.path.dirname(desktop), exist_ok=True)
            bpp, transparent, legend, rows = grid
            img = Image.new("RGBA", (32, 32))
            for y, row in enumerate(rows):
                for x, ch in enumerate(row):
                    img.putpixel((x, y), (0, 0, 0, 0) if ch == transparent else legend[ch] + (255,))
            img.save(desktop)
            print("%-26s %5d bytes" % ("desktop/zandari.png", os.path.getsize(desktop)))

    for key, draw in (("main", draw_main), ("lesson_list", draw_lesson_list)):
        p = params[key]
        if not wanted(p["file"]):
            continue
        img = draw(p, fonts)
        path = os.path.join(args.out, p["file"])
        save_jpeg(img, path, params["jpeg_quality"])
        print("%-26s %5d bytes" % (p["file"], os.path.getsize(path)))
        if args.preview:
            img.save(os.path.join(args.preview, p["file"] + ".png"))


if __name__ == "__main__":
    main()
