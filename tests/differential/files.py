"""The small files the commands read (designs, template photos, CSV lists, folders), made from
a seed, and the snapshot of every file a run leaves: bytes hashed, and PNG pixels hashed apart
so that a file encoded differently with the same picture can be told from a changed picture."""

import hashlib
import io
import os
import random
import struct
import zipfile
import zlib


def png_bytes(width, height, rng, alpha=False, pattern="noise"):
    channels = 4 if alpha else 3
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            if pattern == "noise":
                pixel = [rng.randrange(256) for _ in range(channels)]
            else:  # smooth gradient with a dark square, a photo-like template
                inside = width // 4 <= x < 3 * width // 4 and height // 4 <= y < 3 * height // 4
                pixel = [40, 40, 40] if inside else [(x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), 180]
                if alpha:
                    pixel.append(255 if not inside else 128)
            row.extend(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def make_files(root, seed):
    """Writes the run's input files under `root` and returns the paths the cases name."""
    rng = random.Random(seed)
    f = {}

    def image(name, *args, **kwargs):
        path = os.path.join(root, name)
        write(path, png_bytes(*args, rng, **kwargs))
        return path

    f["cat"] = image("products/cat.png", 64, 48)
    f["dog"] = image("products/chó-vui.png", 48, 64, alpha=True)
    f["sun"] = image("products/sun.png", 40, 40)
    f["big"] = image("resize/big.png", 320, 200, pattern="photo")
    f["big2"] = image("resize/sub/tall.png", 90, 260, alpha=True, pattern="photo")
    f["template"] = image("templates/shirt.png", 200, 220, pattern="photo")
    f["template2"] = image("templates/hoodie.png", 160, 160, alpha=True, pattern="photo")
    f["design1"] = image("designs/moon.png", 80, 80, alpha=True)
    f["design2"] = image("designs/star.png", 60, 90)
    # A folder tree as the folder import reads it: images at the top, one product per sub-folder.
    f["folder"] = os.path.join(root, "folder")
    image("folder/alpha.png", 30, 30)
    image("folder/beta.png", 20, 40)
    image("folder/Gói quà/front.png", 24, 24)
    image("folder/Gói quà/back.png", 24, 24)
    write(os.path.join(root, "folder/notes.txt"), "not an image\n")
    os.makedirs(os.path.join(root, "empty"), exist_ok=True)
    f["empty"] = os.path.join(root, "empty")
    # Duplicates: the same bytes under two names, and one file apart.
    dup = png_bytes(32, 32, rng)
    write(os.path.join(root, "dups/a.png"), dup)
    write(os.path.join(root, "dups/b copy.png"), dup)
    image("dups/c.png", 32, 32)
    f["dups"] = os.path.join(root, "dups")
    # Damaged images: a PNG cut short and text named as an image.
    whole = png_bytes(50, 50, rng)
    f["cut"] = os.path.join(root, "bad/cut.png")
    write(f["cut"], whole[: len(whole) // 2])
    f["fake"] = os.path.join(root, "bad/fake.png")
    write(f["fake"], "this is not a picture\n")
    f["missing"] = os.path.join(root, "nowhere/missing.png")
    # CSV lists of designs: title, image, colour.
    f["csv"] = os.path.join(root, "lists/designs.csv")
    write(f["csv"], "title,image,color\nMoon Night,%s,black\n\"Star, bright\",%s,white\nGone,%s,red\n" % (f["design1"], f["design2"], f["missing"]))
    f["csv_short"] = os.path.join(root, "lists/short.csv")
    write(f["csv_short"], "title,image,color\nOnly title\n")
    f["csv_empty"] = os.path.join(root, "lists/empty.csv")
    write(f["csv_empty"], "")
    # The Merch spreadsheet's input folder: its list names the design in the eighth field.
    f["merch"] = os.path.join(root, "merch")
    image("merch/d1.png", 30, 30)
    header = "id,title,x,y,z,color,w,file_path\n"
    rows = "1,Cat Mom,a,b,c,black,d,%s\n2,Missing file,a,b,c,white,d,%s\n" % (os.path.join(root, "merch/d1.png"), f["missing"])
    write(os.path.join(root, "merch/products_with_design.csv"), header + rows)
    f["merch_bad"] = os.path.join(root, "merch_bad")
    write(os.path.join(root, "merch_bad/products_with_design.csv"), header + "1,too,few\n")
    f["out"] = os.path.join(root, "out")
    for folder in ("resized", "resized0", "resized-bad"):
        os.makedirs(os.path.join(f["out"], folder), exist_ok=True)
    return f


# Unfiltering runs in Python: larger images are compared by their bytes and header only.
PIXEL_LIMIT = 3_000_000
_pixels_seen = {}


def png_pixels_cached(data, digest):
    """`png_pixels` once per distinct content: every case takes a snapshot of the same files."""
    if digest not in _pixels_seen:
        _pixels_seen[digest] = png_pixels(data)
    return _pixels_seen[digest]


def png_pixels(data):
    """A hash of a PNG's size, type and unfiltered pixel bytes; None for what it cannot read."""
    try:
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            return None
        pos, idat, head, palette = 8, [], None, b""
        while pos < len(data):
            (length,) = struct.unpack(">I", data[pos : pos + 4])
            kind = data[pos + 4 : pos + 8]
            body = data[pos + 8 : pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                head = struct.unpack(">IIBBBBB", body)
            elif kind == b"PLTE":
                palette = body
            elif kind == b"IDAT":
                idat.append(body)
        width, height, depth, ctype, _, _, interlace = head
        if interlace or depth not in (8, 16):
            return None
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
        bpp = channels * depth // 8
        if width * height * bpp > PIXEL_LIMIT:
            return "%dx%d depth %d type %d (pixels not decoded: larger than %d bytes)" % (
                width, height, depth, ctype, PIXEL_LIMIT)
        raw = zlib.decompress(b"".join(idat))
        stride = width * bpp
        out, prior = bytearray(), bytearray(stride)
        for y in range(height):
            kind = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prior[i]
                c = prior[i - bpp] if i >= bpp else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 2:
                    line[i] = (line[i] + b) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            out += line
            prior = line
        digest = hashlib.sha256(bytes(out) + palette).hexdigest()[:16]
        return "%dx%d depth %d type %d pixels %s" % (width, height, depth, ctype, digest)
    except Exception:  # a damaged file is reported by its bytes only
        return None


def workbook_text(data, normalise):
    """A spreadsheet's members with volatile values (dates) normalised, as one text."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as book:
            parts = []
            for name in sorted(book.namelist()):
                parts.append("  %s: %s" % (name, normalise(book.read(name).decode("utf-8", "replace"))))
            return "\n".join(parts)
    except zipfile.BadZipFile:
        return None


def snapshot(root, skip, normalise, pixels_only=False):
    """One line per file under `root` (sorted paths relative to it), except the `skip` paths."""
    lines = []
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if any(rel == s or rel.startswith(s + "/") for s in skip):
                continue
            if os.path.islink(path):
                lines.append("%s -> %s" % (rel, os.readlink(path)))
                continue
            with open(path, "rb") as handle:
                data = handle.read()
            digest = hashlib.sha256(data).hexdigest()
            line = "%s %d bytes sha256 %s" % (rel, len(data), digest[:16])
            pixels = png_pixels_cached(data, digest)
            if pixels and pixels_only and "pixels not decoded" not in pixels:
                line = "%s PNG %s" % (rel, pixels)
            elif pixels:
                line += " | " + pixels
            if name.endswith(".xlsx"):
                text = workbook_text(data, normalise)
                line = "%s %s\n%s" % (rel, "workbook", text) if text is not None else line
            lines.append(normalise(line))
    return "\n".join(lines)
