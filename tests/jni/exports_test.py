#!/usr/bin/env python3
"""libtorvanel.so offers the JVM its entry points and nothing else, and loads no HTTP stack: its
dynamic symbol table holds only JNI_OnLoad, JNI_OnUnload and the Java_... natives, and libcurl is
not among the libraries it needs at load (it is opened at the first request).

    exports_test.py LIBRARY"""
import re
import subprocess
import sys

ENTRY_POINT = re.compile(r"^(JNI_OnLoad|JNI_OnUnload|Java_[A-Za-z0-9_]+)$")


def main():
    library = sys.argv[1]
    symbols = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True,
                             check=True).stdout.split("\n")
    names = [line.split()[-1] for line in symbols if line.strip()]
    others = [n for n in names if not ENTRY_POINT.match(n)]
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                        subprocess.run(["readelf", "-d", library], capture_output=True, text=True,
                                       check=True).stdout)
    failed = False
    if others:
        print("%d exported symbols that are no entry point, e.g. %s" % (len(others), ", ".join(others[:5])))
        failed = True
    if not any(n.startswith("Java_") for n in names) or "JNI_OnLoad" not in names:
        print("the entry points are missing: %s" % ", ".join(names))
        failed = True
    curl = [n for n in needed if "curl" in n]
    if curl:
        print("loaded with the library: %s" % ", ".join(curl))
        failed = True
    print("%d exported symbols, %d libraries needed: %s" % (len(names), len(needed), ", ".join(needed)))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
