"""Writes bench/RESULTS.md and bench/plots/*.svg from the measurements of bench/run-all.

    report.py RESULTS_CSV MACHINE_FILE OTHERS_FILE BENCH_DIR

RESULTS_CSV holds rows section,program,peer,size,our_seconds,peer_seconds; MACHINE_FILE lines
"key value" (date, cpu, cores, memory, system, runs, load, locale, and one "tool" line per
tool); OTHERS_FILE one line "section missing|ran|failed STATUS" for each section that brings its
own script.
"""
import csv
import re
import sys
from collections import OrderedDict
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# section: (heading, unit of the size column, what is measured per peer or for any peer)
SECTIONS = OrderedDict([
    ("lexgram", ("lexgram, the compiler's front-end pass", "bytes", {
        "wc -w": "`lexgram p.hv p.tok p.ids` (scan, parse, write the token stream and the "
                 "identifier table) against `wc -w p.hv`, on the generated program of "
                 "`bench/lexgram/gen.cpp`.",
        "gcc -fsyntax-only": "`lexgram` on the generated program against `gcc -fsyntax-only` on "
                             "a C program of the same size and shape (`bench/reflow/cgen.cpp`, its names "
                             "numbered per round of modules by `bench/lexgram/compilable.awk` so "
                             "that gcc accepts it, about 4 per cent more bytes): both scan and "
                             "parse; gcc also checks the types.",
    })),
    ("reflow", ("reflow, the paragrapher", "bytes", {
        "clang-format": "`reflow p.hv` (the program again in standard layout) against "
                        "`clang-format` on the C program of the same size and shape.",
    })),
    ("faultmsg", ("faultmsg, the message expander", "bytes", {
        "sed": "`faultmsg ids < coded > text` against `sed -E 's/#[-+]?[0-9]+/Semantic error/g'` "
               "(every code replaced by one constant text), on the coded stream of "
               "`bench/faultmsg/streamgen.cpp`.",
    })),
    ("environment", ("The environment", "lines", {
        None: "Headless `pcwen` (keys `:$`, `:w`, `Q`) against `vim -u NONE -i NONE -es` and "
              "`ed -s` (commands `$`, `w`, `q`): load a DOS text file of "
              "`bench/editor/bigtext.awk` (lines of 40 to 74 characters), go to its end, write it, quit. "
              "Each program writes the file back byte for byte as read.",
    })),
    ("vm", ("The compiler's virtual machine", None, {
        None: "Programs run by the virtual machine against the same programs in `lua5.4` "
              "(`bench/vm/run.sh`).",
    })),
    ("compile", ("Compiling", None, {None: "The compiler's build step (`bench/compile/run.sh`)."})),
    ("semantic", ("The semantic pass", None, {
        None: "The semantic pass's own comparisons (`bench/semantic/run.sh`)."})),
])


def read_rows(path):
    groups = OrderedDict()  # (section, program, peer) -> [(size, ours, peer)]
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            key = (row["section"], row["program"], row["peer"])
            groups.setdefault(key, []).append(
                (float(row["size"]), float(row["our_seconds"]), float(row["peer_seconds"])))
    for points in groups.values():
        points.sort()
    return groups


def read_machine(path):
    machine, tools = {}, []
    for line in Path(path).read_text().splitlines():
        key, _, value = line.partition(" ")
        if key == "tool":
            tools.append(value)
        else:
            machine[key] = value
    return machine, tools


def show_size(size, unit):
    if unit == "bytes":
        return f"{size / 1e6:.1f} MB"
    if unit == "lines":
        return f"{int(size):,}".replace(",", " ") + " lines"
    return f"{int(size):,}".replace(",", " ") if size.is_integer() else f"{size:g}"


def milliseconds(seconds):
    return f"{seconds * 1000:.1f}"


def plot_name(section, program, peer):
    words = [section] + ([] if program == section else [program]) + [peer.split()[0]]
    return re.sub(r"[^a-z0-9.]+", "-", "-".join(words).lower()) + ".svg"


def plot(path, program, peer, unit, points):
    plt.rcParams["svg.hashsalt"] = "halvern"
    fig, ax = plt.subplots(figsize=(6, 3.6))
    scale = {"bytes": 1e6, "lines": 1e3}.get(unit, 1)
    xs = [p[0] / scale for p in points]
    ax.plot(xs, [p[1] for p in points], "o-", label=program)
    ax.plot(xs, [p[2] for p in points], "s--", label=peer)
    ax.set_xlabel({"bytes": "input size (MB)", "lines": "thousands of lines"}.get(unit, "size"))
    ax.set_title(f"{program} against {peer}")
    times = [t for p in points for t in p[1:]]
    if max(times) > 20 * min(times):  # one line would lie flat on the axis
        ax.set_yscale("log")
        ax.set_ylabel("seconds (median, log scale)")
    else:
        ax.set_ylabel("seconds (median)")
        ax.set_ylim(bottom=0)
    ax.set_xlim(left=0)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, format="svg", metadata={"Date": None})
    plt.close(fig)


def main():
    csv_path, machine_path, others_path, bench_dir = sys.argv[1:5]
    bench = Path(bench_dir)
    plots = bench / "plots"
    plots.mkdir(exist_ok=True)
    for old in plots.glob("*.svg"):
        old.unlink()
    groups = read_rows(csv_path)
    machine, tools = read_machine(machine_path)
    others = {}
    for line in Path(others_path).read_text().splitlines():
        section, _, state = line.partition(" ")
        others[section] = state

    out = ["# Results", ""]
    out.append(f"Measured by `bench/run-all` on {machine['date']}: {machine['cpu']}, "
               f"{machine['cores']} cores, {machine['memory']}, {machine['system']}.")
    out.append("")
    out.append(f"Each time is the median of {machine['runs']} runs after one warm-up run, taken with "
               "hyperfine (no shell between it and the programs, except where a pair needs "
               "redirections: then both sides run under `sh -c`); the ratio is this system's time over the peer's (below 1: ours is "
               "faster). The machine was shared with other work while the figures were taken "
               f"(load average {machine['load']} at the start), so they are noisy: a ratio "
               "may move by tens of percent from one run of the script to the next.")
    out.append("")
    out.append("Tools: " + "; ".join(tools) + f"; locale {machine['locale']}.")
    out.append("")
    out.append("| ours against peer | ours / peer at each size |")
    out.append("|---|---|")
    for (section, program, peer), points in groups.items():
        unit = SECTIONS.get(section, (None, None, None))[1]
        cells = [f"{p[1] / p[2]:.2f} at {show_size(p[0], unit)}" for p in points]
        out.append(f"| {program} against {peer} | " + ", ".join(cells) + " |")
    out.append("")

    sections = list(dict.fromkeys(list(SECTIONS) + [s for (s, _, _) in groups]))
    for section in sections:
        heading, unit, notes = SECTIONS.get(section, (section, None, {}))
        out += [f"## {heading}", ""]
        mine = [(k, v) for k, v in groups.items() if k[0] == section]
        if None in notes:
            out += [notes[None], ""]
        state = others.get(section, "missing")
        if mine and state.startswith("failed"):
            out += [f"`bench/{section}/run.sh` {state.replace('failed', 'failed, status')}: "
                    "the figures below may be incomplete.", ""]
        if not mine:
            if state == "missing":
                out += ["not measured: not built yet", ""]
            elif state.startswith("failed"):
                out += [f"not measured: `bench/{section}/run.sh` {state.replace('failed', 'failed, status')}", ""]
            else:
                out += [f"not measured: `bench/{section}/run.sh` wrote no rows", ""]
            continue
        for (_, program, peer), points in mine:
            out += [f"### {program} against {peer}", ""]
            if peer in notes:
                out += [notes[peer], ""]
            out.append(f"| size | {program} ms | {peer} ms | ours / peer |")
            out.append("|---|---|---|---|")
            for size, ours, theirs in points:
                out.append(f"| {show_size(size, unit)} | {milliseconds(ours)} | "
                           f"{milliseconds(theirs)} | {ours / theirs:.2f} |")
            name = plot_name(section, program, peer)
            plot(plots / name, program, peer, unit, points)
            out += ["", f"![{program} against {peer}](plots/{name})", ""]
    (bench / "RESULTS.md").write_text("\n".join(out).rstrip() + "\n")


if __name__ == "__main__":
    main()
