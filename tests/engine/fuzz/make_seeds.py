#!/usr/bin/env python3
"""Writes the restore fuzzer's seeds: small valid sets of each method, as the
fuzzer reads its input (see restore_fuzz.cpp)."""
import os
import struct
import sys

def record(single, size, volume, count, name, age):
    text = (":s:1:%d:" % count if single else ":m:%d::" % count) + "%d:%d:%s:%d:" % (size, volume, name, age)
    return (text + str(len(text))).encode()

def seed(single, flags, answers, sizes, name=b"data.bin"):
    source = bytes((i * 7 + 3) % 251 for i in range(sum(sizes)))
    out = bytes([flags | (1 if single else 0), answers, 255, 0, len(sizes) - 1])
    offset = 0
    for v, n in enumerate(sizes, 1):
        body = source[offset:offset + n] + record(single, len(source), v, len(sizes) if single else 0,
                                                  name.decode(), 1234567)
        offset += n
        out += struct.pack("<H", len(body)) + body
    return out

seeds = {
    "single_two": seed(True, 0, 0xFF, [300, 120]),
    "single_three": seed(True, 2, 0xFF, [200, 200, 50]),
    "multi_two": seed(False, 0, 0xFF, [300, 120]),
    "multi_three_into_volumes": seed(False, 4, 0xFF, [100, 100, 100]),
    "single_pick_second": seed(True, 8, 0x0F, [256, 256]),
    "multi_empty": seed(False, 0, 0xFF, [0], b"e.bin"),
    # With recovery volumes: volume 2 lost; volume 1 lost and a record byte changed.
    "single_three_recovery": seed(True, 16, 0xFF, [200, 200, 50]) + bytes([0b010]),
    "multi_two_recovery_crafted": seed(False, 16, 0x7F, [300, 120]) + bytes([0b001, 0, 0x40, 0x01]),
    # From removable media: the missing volume skipped and rebuilt at the end.
    "single_three_skipped": seed(True, 16 | 32, 0xFF, [200, 200, 50]) + bytes([0b010]),
    "multi_two_skipped": seed(False, 16 | 32, 0xFF, [300, 120]) + bytes([0b001]),
}
directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
os.makedirs(directory, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)
