#!/usr/bin/env python3
"""Include loops of every folder of the tree, counted by unit.

A unit is a base name of a folder (x.h and x.cpp together): unit A uses unit B
when a file of A includes B's header. A loop is a set of units of one folder
each of which reaches every other through such uses (a strongly connected
component of more than one unit); a loop means that no order of the folder's
files lets each use only those before it. A header include cycle is such a loop
among the headers alone (x.h including y.h including ... x.h), where the order
of the #include lines decides what compiles. Prints, per folder, its units,
its uses, its loops and its header cycles.
Usage: scripts/include_cycles.py [source root] [-v]
"""
import os
import re
import sys

FOLDERS = ["platform", "database", "vector", "shapes", "scheme", "scheme/calc", "controls",
           "app/common", "app/printing", "app/report", "app/dbforms", "app/forms", "app/shell"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def units(root, folder):
    path = os.path.join(root, folder)
    found = {}
    for name in sorted(os.listdir(path)):
        base, ext = os.path.splitext(name)
        if ext in (".h", ".cpp"):
            found.setdefault(base, []).append(os.path.join(path, name))
    return found


def uses(root, folder, found, headers_only=False):
    edges = {u: set() for u in found}
    for unit, files in found.items():
        for f in files:
            if headers_only and not f.endswith(".h"):
                continue
            with open(f, encoding="utf-8", errors="replace") as text:
                for header in INCLUDE.findall(text.read()):
                    head, name = os.path.split(header)
                    base = os.path.splitext(name)[0]
                    if head == folder and base in found and base != unit:
                        edges[unit].add(base)
    return edges


def loops(edges):
    # Tarjan's strongly connected components.
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    total = header_total = 0
    for folder in FOLDERS:
        if not os.path.isdir(os.path.join(root, folder)):
            continue
        found = units(root, folder)
        edges = uses(root, folder, found)
        parts = loops(edges)
        header_parts = loops(uses(root, folder, found, headers_only=True))
        total += len(parts)
        header_total += len(header_parts)
        in_loops = sum(len(p) for p in parts)
        print(f"{folder}: {len(found)} units, {sum(len(e) for e in edges.values())} uses, "
              f"{len(parts)} loops holding {in_loops} units; {len(header_parts)} header include cycles")
        if verbose:
            for p in parts:
                print("    unit loop: " + " ".join(p))
            for p in header_parts:
                print("    header cycle: " + " ".join(p))
    print(f"total: {total} unit loops, {header_total} header include cycles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
