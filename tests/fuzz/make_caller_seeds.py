#!/usr/bin/env python3
"""Seeds for caller_fuzz: a few small archives, each with every caller, every
fault kind at the first calls it can hit, power cuts, and things standing at
the outputs.
The fuzz script's merge keeps those that reach code the others do not:
  python3 tests/fuzz/make_caller_seeds.py OUT_FOLDER"""
import os
import struct
import sys


def archive(entries):
    """A PACK archive with the directory at 12 and the data behind it."""
    position = 12 + 64 * len(entries)
    records, data = b"", b""
    for name, body in entries:
        records += name.ljust(56, b"\0") + struct.pack("<ii", position, len(body))
        data += body
        position += len(body)
    return b"PACK" + struct.pack("<ii", 12, 64 * len(entries)) + records + data


ARCHIVES = {
    "one": archive([(b"a.txt", b"hello")]),
    "folders": archive([(b"maps/e1m1.bsp", b"map one"), (b"maps/e1m2.bsp", b"map two"),
                        (b"sound/a.wav", b"RIFF"), (b"readme", b"read me")]),
    "same": archive([(b"x/same", b"first"), (b"y/same", b"second"), (b"x", b"a file")]),
}


def control(caller, world=(0, 0, 0, 0), fault=0, at=0, flags=0):
    return bytes([caller, *world, fault, at, flags])


def main(out):
    os.makedirs(out, exist_ok=True)
    for label, body in ARCHIVES.items():
        # A gap keeps the control bytes out of the last row's data.
        body += b"\0" * 8
        for caller in range(9):
            for fault in range(1, 8):
                # 1: a power cut, at the calls further in too.
                for at in range(0, 48, 4) if fault == 1 else range(12):
                    for sticky in (0, 1):
                        name = f"{label}-c{caller}-f{fault}-{at}-{sticky}"
                        with open(os.path.join(out, name), "wb") as f:
                            f.write(body + control(caller, (1, 0, 6, 1), fault, at, sticky))
            for what in range(1, 9):
                for where in range(3):
                    for bits in (0, 0x40, 0x80):
                        name = f"{label}-c{caller}-w{what}-{where}-{bits}"
                        with open(os.path.join(out, name), "wb") as f:
                            f.write(body + control(caller, (what | bits, where, (what + 3) % 8, where + 1)))


if __name__ == "__main__":
    main(sys.argv[1])
