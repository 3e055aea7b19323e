#!/usr/bin/python3
"""`cmake --install` of the build puts the program, its manual page, the desktop entry and the
icons in the places the build was configured with (GNUInstallDirs: bin/ by default, games/
for Debian's games), and each of them is sound.

usage: install_test.py BUILD_DIR BINDIR MANDIR DATADIR
(the CMAKE_INSTALL_* folders of the build, each under the prefix or absolute)"""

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

PREFIX = "/opt/ragyinta-test"


def main():
    build, bindir, mandir, datadir = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as destdir:
        # Installed under DESTDIR, so that a folder given as an absolute path stays in it too.
        def installed(folder, name):
            return Path(destdir + os.path.join(PREFIX, folder, name))

        done = subprocess.run(["cmake", "--install", build, "--prefix", PREFIX], capture_output=True, text=True,
                              env=dict(os.environ, DESTDIR=destdir))
        check(done.returncode == 0, "cmake --install succeeds" + ("" if done.returncode == 0 else ": " + done.stderr))
        program = installed(bindir, "ragyinta")
        version = subprocess.run([str(program), "--version"], capture_output=True, text=True) if program.exists() else None
        check(version is not None and version.returncode == 0 and version.stdout.startswith("ragyinta "),
              f"{bindir}/ragyinta runs")

        manual = installed(mandir, "man6/ragyinta.6")
        lint = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8", str(manual)], capture_output=True, text=True,
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(manual.exists() and lint.returncode == 0 and not lint.stderr,
              f"{mandir}/man6/ragyinta.6 formats without warnings " + lint.stderr.strip())
        text = manual.read_text() if manual.exists() else ""
        for section in ("OPTIONS", "KEYS", "FILES", "EXIT STATUS"):
            check(f".SH {section}" in text, f"the manual has {section}")
        # Dated by the day of this version, its entry at the top of NEWS.md.
        news = (Path(__file__).resolve().parents[2] / "NEWS.md").read_text()
        day = re.search(r"^## [0-9.]+ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$", news, re.M)
        heading = next((line for line in text.splitlines() if line.startswith(".TH ")), "")
        check(day is not None and heading.startswith(f'.TH RAGYINTA 6 "{day[1]}" '),
              f"the manual is dated {day[1] if day else '?'} as NEWS.md's newest entry: {heading}")

        entry = installed(datadir, "applications/ragyinta.desktop")
        check(entry.exists() and "Exec=ragyinta" in entry.read_text() and "Icon=ragyinta" in entry.read_text(),
              f"{datadir}/applications/ragyinta.desktop starts ragyinta with its icon")
        if shutil.which("desktop-file-validate"):
            valid = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
            check(valid.returncode == 0 and not valid.stdout.strip(), "desktop-file-validate finds nothing " + valid.stdout)
        else:
            print("note: desktop-file-validate is not installed; the entry was not validated")

        for size in (64, 128):
            icon = installed(datadir, f"icons/hicolor/{size}x{size}/apps/ragyinta.png")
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
