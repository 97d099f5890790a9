#!/usr/bin/env python3
"""Prints each entry of a PAK archive as "name<TAB>length<TAB>sha256", in
directory order, read from the file's layout alone: a reader that shares
nothing with the program. Exits 1 (saying why) when the file is no whole
archive.

    python3 pak_entries.py ARCHIVE
"""
import hashlib
import struct
import sys


def entries(data):
    if len(data) < 12 or data[:4] != b"PACK":
        raise ValueError("no PACK header")
    offset, length = struct.unpack_from("<ii", data, 4)
    if offset < 0 or length < 0 or length % 64 or offset + length > len(data):
        raise ValueError("the directory lies outside the file")
    for at in range(offset, offset + length, 64):
        name = data[at:at + 56].split(b"\0", 1)[0]
        pos, size = struct.unpack_from("<ii", data, at + 56)
        if pos < 0 or size < 0 or pos + size > len(data):
            raise ValueError("an entry lies outside the file")
        yield name, data[pos:pos + size]


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        for name, body in entries(data):
            print("%s\t%d\t%s" % (name.decode("latin-1"), len(body),
                                  hashlib.sha256(body).hexdigest()))
    except ValueError as e:
        print(e, file=sys.stderr)
        sys.exit(1)


main()
