#!/usr/bin/env python3
"""Makes the program's Hei faces from the system's Noto Sans CJK collection.

Courseware text boxes were sized for the Windows Chinese fonts, whose lines are one em high
(SimHei: ascent 0.86 em, descent 0.14 em). Noto Sans CJK says its lines are 1.45 em high
(hhea and OS/2 win metrics), so paragraphs drift down and lose their last lines. Its typographic
metrics (0.88 em + 0.12 em) are the one-em lines; this script copies one face out of the
collection with those as its line metrics and a family name of its own, everything else as it
is. Standard library only.

usage: make_fonts.py COLLECTION INDEX FAMILY OUTPUT
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table(old, family, postscript):
    """The name table with new family, full and PostScript names (Windows, English)."""
    fmt, count, string_offset = struct.unpack(">HHH", old[:6])
    records = []
    for i in range(count):
        pid, eid, lang, nid, length, offset = struct.unpack(">6H", old[6 + 12 * i:18 + 12 * i])
        if nid in (1, 2, 3, 4, 6, 16, 17, 21, 22):
            continue
        records.append((pid, eid, lang, nid, old[string_offset + offset:string_offset + offset + length]))
    for nid, text in ((1, family), (2, "Regular"), (3, family + " Regular"), (4, family), (6, postscript)):
        records.append((3, 1, 0x409, nid, text.encode("utf-16-be")))
        records.append((1, 0, 0, nid, text.encode("mac_roman")))
    records.sort(key=lambda r: r[:4])
    head = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    strings = b""
    for pid, eid, lang, nid, raw in records:
        head += struct.pack(">6H", pid, eid, lang, nid, len(raw), len(strings))
        strings += raw
    return head + strings


def main(collection, index, family, output):
    data = open(collection, "rb").read()
    if data[:4] == b"ttcf":
        count = struct.unpack(">I", data[8:12])[0]
        if index >= count:
            sys.exit("%s has %d faces" % (collection, count))
        start = struct.unpack(">I", data[12 + 4 * index:16 + 4 * index])[0]
    else:
        start = 0
    sfnt, num_tables = struct.unpack(">IH", data[start:start + 6])
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack(">4sIII", data[start + 12 + 16 * i:start + 28 + 16 * i])
        tables[tag] = bytearray(data[offset:offset + length])

    os2, hhea = tables[b"OS/2"], tables[b"hhea"]
    typo_ascent, typo_descent = struct.unpack(">hh", os2[68:72])
    struct.pack_into(">hhh", hhea, 4, typo_ascent, typo_descent, 0)
    struct.pack_into(">HH", os2, 74, typo_ascent, -typo_descent)
    struct.pack_into(">h", os2, 72, 0)
    tables[b"name"] = bytearray(name_table(bytes(tables[b"name"]), family, family.replace(" ", "") + "-Regular"))
    struct.pack_into(">I", tables[b"head"], 8, 0)

    tags = sorted(tables)
    power = 1
    while power * 2 <= len(tags):
        power *= 2
    header = struct.pack(">IHHHH", sfnt, len(tags), power * 16, power.bit_length() - 1, len(tags) * 16 - power * 16)
    offset = len(header) + 16 * len(tags)
    directory, body = b"", b""
    for tag in tags:
        table = bytes(tables[tag])
        if tag == b"head":
            head_at = offset + len(body)
        directory += struct.pack(">4sIII", tag, checksum(table), offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    font = bytearray(header + directory + body)
    # checksumAdjustment of the whole font, in the head table.
    struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    with open(output, "wb") as out:
        out.write(font)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4])
