#!/usr/bin/python3
"""Times Total Open Station parsing a GSI file into its observations (its raw
reading, as the converted staff-point file holds them); prints seconds."""
import sys
import time

from totalopenstation.formats.leica_gsi import FormatParser

with open(sys.argv[1], encoding="ascii") as f:
    data = f.read()
start = time.perf_counter()
features = FormatParser(data).raw_line
elapsed = time.perf_counter() - start
print(elapsed)
print(len(features), file=sys.stderr)
