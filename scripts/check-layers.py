#!/usr/bin/env python3
"""Fails when a file of the common base includes a header of a group above its own.

The groups of common/, lowest first; a group may include its own and lower groups only.
gui/ is a library of its own on top of them all."""
import pathlib
import re
import sys

LEVELS = {"text": 0, "diagnostics": 0, "files": 1, "settings": 2, "platform": 2, "daylist": 3, "exchange": 4,
          "installation": 5, "gui": 6}
root = pathlib.Path(__file__).resolve().parent.parent / "common"
include = re.compile(r'#include "([a-z]+)/[A-Za-z]+\.h"')
wrong = []
for path in sorted(root.glob("*/*.[ch]*")):
    group = path.parent.name
    if group not in LEVELS:
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = include.match(line.strip())
        if match and match.group(1) in LEVELS and LEVELS[match.group(1)] > LEVELS[group]:
            wrong.append(f"{path.relative_to(root.parent)}:{number}: {group}/ includes {match.group(1)}/")
        elif line.startswith('#include "') and not match and group != "gui":
            wrong.append(f"{path.relative_to(root.parent)}:{number}: include without its group")
for line in wrong:
    print(line)
sys.exit(1 if wrong else 0)
