#!/usr/bin/env python3
"""Finds a standard header that a file uses without including it.

libstdc++'s headers bring in much of the library with each other, so a file that forgets
<algorithm> may still build with one GCC and not with the next. LLVM's libc++ from version 16
on can leave out what its headers include only for themselves (_LIBCPP_REMOVE_TRANSITIVE_INCLUDES):
this builds the tree's compile commands again with clang and such a libc++, for syntax only, and
every header of the tree alone, each in a file of one include line. A file that uses what it
does not include fails here.

Usage: check-includes.py [BUILD_DIR]   (default build-libcxx; configured here)
Exits 77 when no clang with such a libc++ is installed (on Debian 12: clang-16, libc++-16-dev).
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The web edition's own files build only with emscripten (its libc++ is checked by that build).
# The layer check's fixture is a tree of includes that lead nowhere, on purpose.
NOT_CHECKED = ("src/platform/web/", "src/web_main.cpp", "tests/layers/fixture/")
HEADER_FOLDERS = ("src", "tests", "bench", "fuzz", "data", "tools")
# The C integer types reach every file through every standard library's own headers, so the
# build alone never misses <cstdint>; GCC 13 took it out of several headers all the same. A
# header names the include for the fixed-width types it uses (a source file may have it from
# its own header).
FIXED_WIDTH = re.compile(r"\bu?int(_least|_fast)?(8|16|32|64)_t\b|\bu?intptr_t\b")
CSTDINT = re.compile(r"^\s*#\s*include\s*<cstdint>", re.M)
FLAGS = ["-stdlib=libc++", "-D_LIBCPP_REMOVE_TRANSITIVE_INCLUDES"]
# A libc++ that leaves out transitive includes builds the first and refuses the second.
PROBE_SOUND = "#include <vector>\nint f(const std::vector<int>& v) { return int(v.size()); }\n"
PROBE_MISSING = "#include <vector>\nint f(const std::vector<int>& v) { return int(std::count(v.begin(), v.end(), 1)); }\n"


def skip(reason):
    print(f"check-includes: skipped: {reason}")
    sys.exit(77)


def builds(clang, text):
    probe = subprocess.run([clang, "-std=c++20", *FLAGS, "-x", "c++", "-fsyntax-only", "-"],
                           input=text, text=True, capture_output=True)
    return probe.returncode == 0


def find_clang():
    for name in [f"clang++-{v}" for v in range(30, 15, -1)] + ["clang++"]:
        clang = shutil.which(name)
        if clang and builds(clang, PROBE_SOUND) and not builds(clang, PROBE_MISSING):
            return clang
    return None


def configure(build, clang):
    flags = " ".join(FLAGS)
    subprocess.run(["cmake", "-S", ROOT, "-B", build, f"-DCMAKE_CXX_COMPILER={clang}",
                    f"-DCMAKE_CXX_FLAGS={flags}", f"-DCMAKE_EXE_LINKER_FLAGS={flags}",
                    "-DCMAKE_BUILD_TYPE=Debug", "-DRAGY_TESTS=ON", "-DRAGY_BENCH=ON",
                    "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"],
                   check=True, stdout=subprocess.DEVNULL)


def syntax_only(args):
    """The compile command's arguments, checking syntax only and writing nothing."""
    out = []
    it = iter(args)
    for a in it:
        if a == "-o":
            next(it)
        elif a == "-c":
            continue
        else:
            out.append(a)
    return out + ["-fsyntax-only"]


def relative(path):
    return os.path.relpath(path, ROOT)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-libcxx"))
    clang = find_clang()
    if not clang:
        skip("no clang++ whose libc++ leaves out transitive includes "
             "(on Debian 12: clang-16 libc++-16-dev libc++abi-16-dev)")
    print(f"check-includes: {clang} with libc++, transitive includes left out")
    configure(build, clang)
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)

    jobs = []  # (name, directory, arguments, stdin)
    flags_by_folder = {}
    for c in commands:
        file = os.path.realpath(os.path.join(c["directory"], c["file"]))
        if not file.startswith(ROOT + os.sep) or file.startswith(build + os.sep):
            continue  # generated sources: their writers are checked instead
        args = c["arguments"] if "arguments" in c else shlex.split(c["command"])
        args = syntax_only(args)
        jobs.append((relative(file), c["directory"], args, None))
        flags_by_folder.setdefault(os.path.dirname(file), (c["directory"], [a for a in args if a != c["file"] and a != file]))

    def flags_for(header):
        folder = os.path.dirname(header)
        while folder.startswith(ROOT):
            if folder in flags_by_folder:
                return flags_by_folder[folder]
            folder = os.path.dirname(folder)
        return None

    unchecked = []
    without_cstdint = []
    for top in HEADER_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                header = os.path.join(dirpath, name)
                if not name.endswith(".h") or relative(header).startswith(NOT_CHECKED):
                    continue
                with open(header) as f:
                    text = f.read()
                if FIXED_WIDTH.search(text) and not CSTDINT.search(text):
                    without_cstdint.append(relative(header))
                found = flags_for(header)
                if not found:
                    unchecked.append(relative(header))
                    continue
                directory, args = found
                # The header alone, read from standard input as a file of one include line.
                jobs.append((relative(header) + " (alone)", directory,
                             args + ["-x", "c++", "-"], f'#include "{header}"\n'))

    def run(job):
        name, directory, args, stdin = job
        r = subprocess.run(args, cwd=directory, input=stdin, text=True, capture_output=True)
        return name, r.returncode, r.stderr

    failed = 0
    workers = int(os.environ.get("RAGY_JOBS") or os.cpu_count() or 2)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for name, code, err in pool.map(run, jobs):
            if code != 0:
                failed += 1
                print(f"--- {name}\n{err}", end="")
    for name in unchecked:
        print(f"check-includes: no compile command near {name}: not checked")
    for name in without_cstdint:
        print(f"--- {name} uses a fixed-width integer type without including <cstdint>")
    failed += len(without_cstdint)
    if failed:
        print(f"check-includes: {failed} files miss a standard include: include what each uses")
        return 1
    print(f"check-includes: {len(jobs)} files (sources, and headers alone) include what they use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
