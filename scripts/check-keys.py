#!/usr/bin/env python3
"""Fails when production code spells a key or a section of rudodo.ini in a string literal
outside the settings catalogue (common/settings/SettingKeys.h): every key is named there
once, and code names it through the catalogue."""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
catalogue = root / "common/settings/SettingKeys.h"
names = set(re.findall(r'QLatin1String\("([^"]+)"\)', catalogue.read_text(encoding="utf-8")))
names |= set(re.findall(r'QStringLiteral\("([^"]+ INFOMATION)"\)', catalogue.read_text(encoding="utf-8")))
files = subprocess.check_output(["git", "ls-files", "*.cpp", "*.h"], cwd=root, text=True).split()
production = [f for f in files if "/tests/" not in f and not f.startswith(("testsupport/", "bench/", "fuzz/"))
              and root / f != catalogue]
found = []
for name in production:
    for number, line in enumerate((root / name).read_text(encoding="utf-8").splitlines(), 1):
        code = line.split("//")[0]
        for literal in re.findall(r'"([^"\\]*)"', code):
            if literal in names:
                found.append(f"{name}:{number}: \"{literal}\" is a key of the catalogue")
for line in found:
    print(line)
sys.exit(1 if found else 0)
