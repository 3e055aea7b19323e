#!/usr/bin/python3
"""`cmake --install` of the build puts the program, its manual page, the desktop entry and the
icons in the usual places under a prefix, and each of them is sound.

usage: install_test.py BUILD_DIR"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xharness  # noqa: E402
from xharness import Picture, check, verdict  # noqa: E402

def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory() as prefix:
        prefix = Path(prefix)
        done = subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], capture_output=True, text=True)
        check(done.returncode == 0, "cmake --install succeeds" + ("" if done.returncode == 0 else ": " + done.stderr))
        program = prefix / "bin/ragyinta"
        version = subprocess.run([str(program), "--version"], capture_output=True, text=True)
        check(version.returncode == 0 and version.stdout.startswith("ragyinta "), "bin/ragyinta runs")

        manual = prefix / "share/man/man6/ragyinta.6"
        lint = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", str(manual)], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(manual.exists() and lint.returncode == 0 and not lint.stderr,
              "share/man/man6/ragyinta.6 formats without warnings " + lint.stderr.strip())
        text = manual.read_text() if manual.exists() else ""
        for section in ("OPTIONS", "KEYS", "FILES", "EXIT STATUS"):
            check(f".SH {section}" in text, f"the manual has {section}")
        # Dated by the day of this version, its entry at the top of NEWS.md.
        news = (Path(__file__).resolve().parents[2] / "NEWS.md").read_text()
        day = re.search(r"^## [0-9.]+ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$", news, re.M)
        heading = next((line for line in text.splitlines() if line.startswith(".TH ")), "")
        check(day is not None and heading.startswith(f'.TH RAGYINTA 6 "{day[1]}" '),
              f"the manual is dated {day[1] if day else '?'} as NEWS.md's newest entry: {heading}")

        entry = prefix / "share/applications/ragyinta.desktop"
        check(entry.exists() and "Exec=ragyinta" in entry.read_text() and "Icon=ragyinta" in entry.read_text(),
              "share/applications/ragyinta.desktop starts ragyinta with its icon")
        if shutil.which("desktop-file-validate"):
            valid = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
            check(valid.returncode == 0 and not valid.stdout.strip(), "desktop-file-validate finds nothing " + valid.stdout)
        else:
            print("note: desktop-file-validate is not installed; the entry was not validated")

        for size in (64, 128):
            icon = prefix / f"share/icons/hicolor/{size}x{size}/apps/ragyinta.png"
            if not icon.exists():
                check(False, f"{icon} exists")
                continue
            picture = Picture.from_png(icon)
            centre, corner = picture.at(size // 2, size // 2), picture.at(0, 0)
            check((picture.width, picture.height) == (size, size) and centre == 0xFF55FF and corner == 0x55FFFF,
                  f"the {size}x{size} icon is the lit lamp, light magenta {centre:06X} on light cyan {corner:06X}")
            colours = set(picture.pixels)
            check(colours == {0xFF55FF, 0x55FFFF}, f"the {size}x{size} icon is crisp: two colours only")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())
