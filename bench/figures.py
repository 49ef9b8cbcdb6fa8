#!/usr/bin/env python3
"""Tabulates the figures of the benchmarks and plots the catalog load.

    figures.py RESULTS [--readme README.md] [--plot figures.png]

RESULTS is a folder of Google Benchmark JSON files (--benchmark_out, one per
benchmark program). A figure is any user counter whose name starts with fig_,
of any benchmark of any file: each is listed with its program, its benchmark
and its value, and the note under the table says on which processors each
program ran (the context entries processors_allowed and measured_on_processor
that the programs add). With --readme, the table replaces what stands between
the README's figure markers.

With --plot, gnuplot draws two panels into a PNG: load time and peak memory
against the number of fields, one line per program. Their points are the runs
that carry a counter x_fields (the number of fields): each counter
load_ms_<program> is a point of the left panel, each peak_mb_<program> one of
the right, and file_mb, when present, the file's size drawn as a dashed line
on the right. Make bench runs it after the benchmarks.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

BEGIN = "<!-- figures: written by bench/figures.py from the benchmarks' JSON (make bench); do not edit -->"
END = "<!-- end of figures -->"

# The panels of the plot: the counter prefix of their lines and their axis.
PANELS = [("load_ms_", "load time (ms of processor time, whole process)"),
          ("peak_mb_", "peak resident memory (MB)")]
FILE_SIZE = "file_mb"
X = "x_fields"
# The order, colours and titles of known lines; others follow in name order,
# titled by their names.
COLOURS = {"tqfields": "#cc3311", "expat": "#0077bb", "pugixml": "#009988", "libxml2": "#ee7733"}
TITLES = {"tqfields": "tqfields stats (the catalog load)", "expat": "expat's bare parse (no tree)",
          "pugixml": "pugixml's document load", "libxml2": "libxml2's document load"}


def runs_of(data):
    """(benchmark name, run) of every plain run, the last repetition standing."""
    for run in data.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        yield run.get("run_name", run.get("name", "")), run


def collect(folder):
    """The figures (program, benchmark, figure, value), in file order; the
    curves {panel prefix: {line: {x: y}}}; each program's context."""
    figures, contexts = [], {}
    curves = {prefix: {} for prefix, _ in PANELS}
    curves[FILE_SIZE] = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        program = os.path.splitext(os.path.basename(path))[0]
        contexts[program] = data.get("context", {})
        latest = {}
        for name, run in runs_of(data):
            benchmark = name.split("/")[0]
            for key, value in run.items():
                if key.startswith("fig_") and isinstance(value, (int, float)):
                    latest[(benchmark, key)] = value
            x = run.get(X)
            if not isinstance(x, (int, float)):
                continue
            for key, value in run.items():
                if not isinstance(value, (int, float)):
                    continue
                for prefix, _ in PANELS:
                    if key.startswith(prefix):
                        curves[prefix].setdefault(key[len(prefix):], {})[x] = value
                if key == FILE_SIZE:
                    curves[FILE_SIZE].setdefault("file", {})[x] = value
        figures += [(program, benchmark, key, value) for (benchmark, key), value in latest.items()]
    return figures, curves, contexts


def where(context):
    """On which processors a program ran, as its context says."""
    pinned = context.get("measured_on_processor")
    allowed = context.get("processors_allowed")
    if pinned and pinned != "none":
        return "on processor %s alone (of the processors %s it may use)" % (pinned, allowed)
    if allowed:
        return "on the processors %s" % allowed
    return "on processors it did not record"


def table(figures, contexts):
    lines = ["| program | benchmark | figure | value |", "|---|---|---|---:|"]
    for program, benchmark, key, value in figures:
        lines.append("| %s | %s | %s | %.3g |" % (program, benchmark, key[len("fig_"):], value))
    dates = sorted(c.get("date", "")[:10] for c in contexts.values() if c.get("date"))
    shown = sorted({program for program, _, _, _ in figures})
    by_place = {}
    for program in shown:
        by_place.setdefault(where(contexts.get(program, {})), []).append(program)
    places = "; ".join("%s %s" % (", ".join(programs), place) for place, programs in sorted(by_place.items()))
    note = "Measured %sby `make bench`: %s." % (dates[-1] + " " if dates else "", places)
    return "\n".join(lines) + "\n\n" + note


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


def ordered(lines):
    known = [name for name in COLOURS if name in lines]
    return known + sorted(name for name in lines if name not in COLOURS)


def thousands(x):
    return "%gk" % (x / 1000) if x >= 1000 else "%g" % x


def plot(curves, path):
    if not any(curves[prefix] for prefix, _ in PANELS):
        return
    xs = sorted({x for prefix, _ in PANELS for line in curves[prefix].values() for x in line})
    tics = ", ".join('"%s" %g' % (thousands(x), x) for x in xs)
    script = ["set terminal pngcairo noenhanced size 1200,480 font ',10'",
              "set output '%s'" % path.replace("'", "''"),
              "set multiplot layout 1,2 title 'Loading a catalog: the whole tqfields stats process "
              "against programs that only parse the same file (one processor, medians)'",
              "set grid", "set key top left Left reverse", "set xlabel 'fields in the catalog'",
              "set xtics (%s)" % tics, "set xrange [0:%g]" % (xs[-1] * 1.05), "set yrange [0:*]"]
    for prefix, label in PANELS:
        lines = curves[prefix]
        plots = []
        for name in ordered(lines):
            points = sorted(lines[name].items())
            block = "$%s_%s" % (prefix.strip("_"), "".join(c if c.isalnum() else "_" for c in name))
            script.append("%s << EOD" % block)
            script += ["%g %g" % point for point in points]
            script.append("EOD")
            colour = COLOURS.get(name)
            style = "with linespoints lw 2 pt 7" + (" lc rgb '%s'" % colour if colour else "")
            plots.append("%s using 1:2 %s title '%s'" % (block, style, TITLES.get(name, name).replace("'", "''")))
        if prefix == "peak_mb_" and curves[FILE_SIZE].get("file"):
            script.append("$file_size << EOD")
            script += ["%g %g" % point for point in sorted(curves[FILE_SIZE]["file"].items())]
            script.append("EOD")
            plots.append("$file_size using 1:2 with lines dt 2 lw 1.5 lc rgb '#777777' title 'the file\'\'s size'")
        script.append("set ylabel '%s'" % label)
        script.append("plot " + ", ".join(plots) if plots else "plot NaN notitle")
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("results")
    parser.add_argument("--readme")
    parser.add_argument("--plot")
    args = parser.parse_args()
    figures, curves, contexts = collect(args.results)
    text = table(figures, contexts)
    print(text)
    if args.readme:
        update_readme(args.readme, text)
    if args.plot:
        plot(curves, args.plot)
    return 0


if __name__ == "__main__":
    sys.exit(main())
