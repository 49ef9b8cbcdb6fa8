#!/usr/bin/env python3
"""Tabulates and plots the figures of the benchmarks.

    figures.py RESULTS [--readme README.md] [--plot figures.png]

RESULTS is a folder of Google Benchmark JSON files (--benchmark_out, one per
benchmark program). A figure is any user counter whose name starts with fig_,
of any benchmark of any file: each is listed with its program, its benchmark
and its value. With --readme, the table replaces what stands between the
README's figure markers; with --plot, gnuplot draws the figures as bars on a
logarithmic scale (ratios near 1 and speed-ups of thousands side by side) into
a PNG. Make bench runs it after the benchmarks.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

BEGIN = "<!-- figures: written by bench/figures.py from the benchmarks' JSON (make bench); do not edit -->"
END = "<!-- end of figures -->"


def collect(folder):
    """(program, benchmark, figure, value) of every fig_ counter, in file order."""
    figures = []
    context = None
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        context = context or data.get("context", {})
        program = os.path.splitext(os.path.basename(path))[0]
        latest = {}
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            benchmark = run.get("run_name", run.get("name", "")).split("/")[0]
            for key, value in run.items():
                if key.startswith("fig_") and isinstance(value, (int, float)):
                    latest[(benchmark, key)] = value  # the last repetition stands
        figures += [(program, benchmark, key, value) for (benchmark, key), value in latest.items()]
    return figures, context or {}


def table(figures, context):
    lines = ["| program | benchmark | figure | value |", "|---|---|---|---:|"]
    for program, benchmark, key, value in figures:
        lines.append("| %s | %s | %s | %.3g |" % (program, benchmark, key[len("fig_"):], value))
    when = context.get("date", "")
    cpus = context.get("num_cpus")
    note = "Measured %s%s by `make bench`." % (when[:10] + " " if when else "", "on %d CPUs" % cpus if cpus else "")
    return "\n".join(lines) + "\n\n" + note.replace("  ", " ")


def update_readme(path, text):
    with open(path, encoding="utf-8") as f:
        readme = f.read()
    start = readme.find(BEGIN)
    end = readme.find(END)
    if start < 0 or end < start:
        sys.exit("%s has no figure markers (%s ... %s)" % (path, BEGIN, END))
    readme = readme[:start + len(BEGIN)] + "\n" + text + "\n" + readme[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(readme)


def plot(figures, path):
    shown = [(program, benchmark, key, value) for program, benchmark, key, value in figures if value > 0]
    if not shown:
        return
    height = 120 + 22 * len(shown)
    lines = ["set terminal pngcairo noenhanced size 900,%d font ',9'" % height,
             "set output '%s'" % path.replace("'", "''"),
             "set logscale x", "set style fill solid 0.6", "unset key", "set grid xtics",
             "set xlabel 'value (logarithmic scale; ratios against their baselines, 1 = equal)'",
             "set yrange [-1:%d]" % len(shown), "set ytics nomirror font ',8'",
             "set arrow from 1, graph 0 to 1, graph 1 nohead dashtype 2", "set rmargin 12",
             "$data << EOD"]
    for i, (program, benchmark, key, value) in enumerate(shown):
        label = "%s %s" % (program.replace("bench_", ""), key[len("fig_"):])
        # The first figure at the top, as in the table.
        lines.append('%d %g "%s"' % (len(shown) - 1 - i, value, label.replace('"', "'")))
    # Bars from below the smallest value (the axis is logarithmic) to each value.
    floor = min(value for _, _, _, value in shown) / 2
    lines += ["EOD",
              "plot $data using 2:1:(%g):2:($1-0.35):($1+0.35):ytic(3) with boxxyerror lc rgb '#4477aa', "
              "$data using 2:1:(sprintf('%%.3g', $2)) with labels left offset 1,0 font ',8'" % floor]
    subprocess.run(["gnuplot"], input="\n".join(lines) + "\n", text=True, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("results")
    parser.add_argument("--readme")
    parser.add_argument("--plot")
    args = parser.parse_args()
    figures, context = collect(args.results)
    text = table(figures, context)
    print(text)
    if args.readme:
        update_readme(args.readme, text)
    if args.plot:
        plot(figures, args.plot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
