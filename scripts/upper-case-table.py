#!/usr/bin/env python3
"""Prints the runs of src/runtime/Utf8.cpp's upper-case table from this Python's Unicode data:
every character whose upper-case form is one other character, as runs of equal offset."""
import unicodedata

pairs = []
for cp in range(0x110000):
    if 0xD800 <= cp <= 0xDFFF:
        continue
    up = chr(cp).upper()
    if len(up) == 1 and up != chr(cp):
        pairs.append((cp, ord(up)))

runs = []
i = 0
while i < len(pairs):
    cp, up = pairs[i]
    delta = up - cp
    best = (1, 1)
    for stride in (1, 2):
        j = i
        while (j + 1 < len(pairs) and pairs[j + 1][0] == pairs[j][0] + stride
               and pairs[j + 1][1] - pairs[j + 1][0] == delta):
            j += 1
        if j - i + 1 > best[0]:
            best = (j - i + 1, stride)
    n, stride = best
    runs.append((cp, pairs[i + n - 1][0], stride if n > 1 else 1, delta))
    i += n

print(f"// Unicode {unicodedata.unidata_version}: {len(pairs)} characters in {len(runs)} runs.")
line = ""
for first, last, stride, delta in runs:
    item = f"{{0x{first:X}, 0x{last:X}, {stride}, {delta}}},"
    if len(line) + len(item) + 1 > 116:
        print("    " + line.rstrip())
        line = ""
    line += item + " "
if line:
    print("    " + line.rstrip())
