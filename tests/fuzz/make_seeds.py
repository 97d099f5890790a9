#!/usr/bin/env python3
"""Writes the seed archives of the fuzz corpus (a few bytes each) into corpus/.

Run by hand when the seeds change: python3 tests/fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(dir_offset, dir_length, magic=b"PACK"):
    return magic + struct.pack("<ii", dir_offset, dir_length)


def record(name, pos, length):
    return name.ljust(56, b"\0")[:56] + struct.pack("<ii", pos, length)


def compact(files):
    count = len(files)
    out = header(12, count * 64)
    pos = 12 + count * 64
    for name, data in files:
        out += record(name, pos, len(data))
        pos += len(data)
    return out + b"".join(data for _, data in files)


def directory_at_end(files):
    data = b"".join(d for _, d in files)
    directory = b""
    pos = 12
    for name, d in files:
        directory += record(name, pos, len(d))
        pos += len(d)
    return header(pos, len(files) * 64) + data + directory


SEEDS = {
    "empty_archive": header(12, 0),
    "short_header": b"PACK\x0c\0",
    "lower_case_magic": b"pack" + bytes(8),
    "two_rows": compact([(b"a.txt", b"0123456789"), (b"b.bin", b"ABCDE")]),
    "folders_in_names": compact([(b"maps/start.bsp", b"map!"), (b"sound/x.wav", b"wav")]),
    "directory_at_end": directory_at_end([(b"first", b"1111"), (b"second", b"22")]),
    "same_title_twice": compact([(b"a/x", b"one"), (b"b/x", b"two"), (b"x", b"three")]),
    "fifty_six_byte_name": compact([(b"n" * 56, b"full")]),
    "hostile_names": compact([(b"../up", b"u"), (b"/abs/path", b"p"), (b"..\\back", b"b"),
                              (b"", b"e"), (b"ctl\x01", b"c"), (b"..", b"d"),
                              (b"dir/", b"s"), (b"bad\x81", b"x")]),
    "zero_length_row": compact([(b"empty", b""), (b"after", b"z")]),
    "row_past_end": header(12, 64) + record(b"far", 70, 100) + b"few",
    "negative_fields": header(12, 128) + record(b"neg", -5, 3) + record(b"len", 12, -1),
    "directory_past_end": header(1000, 64) + bytes(20),
    "odd_directory_length": header(12, 70) + record(b"one", 76, 1) + b"xyzzyx!",
    "missing_records": header(12, 64 * 5) + record(b"only", 0, 4),
    # The table's limit: 8000 records load (all but one missing), 8001 do not.
    "most_records": header(12, 64 * 8000) + record(b"first", 0, 4),
    "too_many_records": header(12, 64 * 8001) + record(b"first", 0, 4),
    # A full table: 8000 records, all in the file, every row empty.
    "full_table": compact([(b"f%04d" % i, b"") for i in range(8000)]),
    # Bytes after a name's terminator, which a rebuild must not carry over.
    "bytes_after_terminator": header(12, 64) + record(b"a\0stale", 76, 2) + b"ok",
    # Empty rows pointing before and past the file need no data.
    "empty_rows_far_away": header(12, 128) + record(b"before", -7, 0) + record(b"past", 9999, 0),
    # Lengths whose sum passes the largest position the format can hold.
    "lengths_past_two_gib": header(12, 128) + record(b"big", 140, 0x7FFFFFF0)
    + record(b"bigger", 140, 0x40000000),
}

os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, "corpus", name + ".pak"), "wb") as f:
        f.write(data)
