#!/usr/bin/env python3
"""Growth exponents and ratios from the virt_mash benchmark's JSON output.

    varnex_bench_virt_mash --benchmark_format=json > out.json
    bench/virt_mash_fit.py out.json

For every series (benchmark, shape, with or without consumers) it fits
time = c * nodes^k by least squares on the logarithms of the medians, over all
sizes and from 400 nodes up, and prints the whole calculation's time as a
multiple of the plain KLU program's at each size (medians of the repetitions
when the run had them).
"""
import json
import math
import sys
from collections import defaultdict


def fit(points):
    if len(points) < 2:
        return float("nan")
    xs = [math.log(n) for n, _ in points]
    ys = [math.log(t) for _, t in points]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def main():
    data = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
    benchmarks = data["benchmarks"]
    medians = any(b.get("aggregate_name") == "median" for b in benchmarks)
    series = defaultdict(dict)
    for b in benchmarks:
        if medians and b.get("aggregate_name") != "median":
            continue
        parts = b["run_name"].split("/")
        name, size, shape, consumers, motor = parts[0], int(parts[1]), int(parts[2]), parts[3] == "1", parts[4] == "1"
        if motor:
            continue
        label = ("radial", "rings", "ties")[shape] + (" consumers" if consumers else " none")
        series[(name, label)][size] = (b["nodes"], b["real_time"])
    for key in sorted(series):
        pts = sorted(series[key].values())
        print(f"{key[0]:22s} {key[1]:17s} exponent {fit(pts):.2f} (all), {fit([p for p in pts if p[0] >= 390]):.2f} (400 up)")
    for label in sorted({k[1] for k in series}):
        run, plain = series.get(("BM_VirtMashRun", label), {}), series.get(("BM_PlainSparseKlu", label), {})
        for size in sorted(set(run) & set(plain)):
            print(f"{label:17s} {size:5d} nodes: {run[size][1]:9.2f} ms, plain KLU {plain[size][1]:9.2f} ms, ratio {run[size][1] / plain[size][1]:.2f}")


if __name__ == "__main__":
    main()
