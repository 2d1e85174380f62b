#!/usr/bin/env python3
"""Prints the table of scripts/bench.sh from the JSON files of the benchmark programs.

A pair is two benchmarks named "<work>|<database>|ours" and "<work>|<database>|bare"; each
table row is one pair: work, database, ours ms, bare ms, ratio (ours / bare). Medians when the
run had repetitions. Benchmarks without a pair are listed after the table. Then the issue's
goals, each met or not.
"""
import json
import sys


def milliseconds(entry):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry["real_time"] * factor


STANDARD = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index", "aggregate_name",
            "aggregate_unit", "error_occurred", "error_message"}


def read(paths):
    order, times, errors, counters = [], {}, {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for entry in data.get("benchmarks", []):
            aggregate = entry.get("aggregate_name")
            if aggregate not in (None, "median"):
                continue
            name = entry.get("run_name", entry["name"]).split("/")[0]
            if entry.get("error_occurred"):
                errors[name] = entry.get("error_message", "error")
                if name not in order:
                    order.append(name)
                continue
            if aggregate is None and name in times:
                continue  # a median came first or will replace it
            times[name] = milliseconds(entry)
            counters[name] = {k: v for k, v in entry.items() if k not in STANDARD and isinstance(v, (int, float))}
            if name not in order:
                order.append(name)
    return order, times, errors, counters


def main(args):
    scale = 1.0
    if args[:1] == ["--scale"]:
        scale, args = float(args[1]), args[2:]
    order, times, errors, counters = read(args)
    rows, singles, seen = [], [], set()
    for name in order:
        parts = name.split("|")
        if len(parts) == 3 and parts[2] in ("ours", "bare"):
            key = (parts[0], parts[1])
            if key in seen:
                continue
            seen.add(key)
            ours = times.get(f"{key[0]}|{key[1]}|ours")
            bare = times.get(f"{key[0]}|{key[1]}|bare")
            rows.append((key[0], key[1], ours, bare, errors.get(f"{key[0]}|{key[1]}|ours") or errors.get(f"{key[0]}|{key[1]}|bare")))
        else:
            singles.append((name, times.get(name), errors.get(name), counters.get(name, {})))

    def cell(value):
        return "-" if value is None else (f"{value:.3f}" if value < 10 else f"{value:.1f}")

    header = ("work", "database", "ours ms", "bare ms", "ratio")
    lines = []
    for work, database, ours, bare, error in rows:
        ratio = f"{ours / bare:.2f}" if ours is not None and bare else "-"
        lines.append((work, database, cell(ours), cell(bare), ratio if not error else "error: " + error))
    widths = [max(len(h), *(len(l[i]) for l in lines)) if lines else len(h) for i, h in enumerate(header)]
    print()
    print("| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |")
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for line in lines:
        print("| " + " | ".join(v.ljust(w) for v, w in zip(line, widths)) + " |")
    if singles:
        print()
        print("without a bare baseline:")
        for name, value, error, extra in singles:
            work, _, database = name.partition("|")
            shown = ", ".join(f"{k} {v:.4g}" for k, v in extra.items())
            print(f"  {work} ({database or '-'}): {error or cell(value) + ' ms'}{'; ' + shown if shown else ''}")

    ours = {(w, d): o for w, d, o, _, _ in rows}
    ratio = {(w, d): (o / b if o is not None and b else None) for w, d, o, b, _ in rows}
    goals = []
    for database in ("SQLite", "PostgreSQL"):
        goals.append((f"fund post, {database}: within 3x of a bare one-row insert", ratio.get(("fund post", database)), 3.0))
    two, one = ours.get(("fund post, two cashiers at once", "PostgreSQL")), ours.get(("fund post", "PostgreSQL"))
    goals.append(("fund post, PostgreSQL: two cashiers at once wait no longer than one post (a post while the other posts / a post alone)",
                  two / one if two is not None and one else None, 2.0))
    for database in ("SQLite", "PostgreSQL"):
        goals.append((f"prescription save, {database}: within 2x of its bare statements",
                      ratio.get(("prescription save", database)), 2.0))
    for work in ("search name", "search initials", "search letter", "search barcode"):
        for database, limit in (("SQLite", 10.0), ("PostgreSQL", 20.0)):
            goals.append((f"{work}, {database}: within {limit:.0f} ms (ms)", ours.get((work, database)), limit))
    for database in ("SQLite", "PostgreSQL"):
        goals.append((f"stock view, {database}: within 1.2x of its bare SELECT", ratio.get(("stock view", database)), 1.2))
    print()
    print("goals:" if scale == 1 else f"goals (the data at {scale:g} of the full scale, for which the goals are set):")
    for text, value, limit in goals:
        state = "not measured" if value is None else ("met" if value <= limit else "NOT met")
        shown = "" if value is None else f" {value:.2f}"
        print(f"  {state:12s} {text}:{shown}")


if __name__ == "__main__":
    main(sys.argv[1:])
