#!/usr/bin/env python3
"""Compares what two builds of nestanova-summary write, byte for byte: the
standard output, the standard error and the exit status of each run, and
the certificate of `validate` in every format (its lines naming the
program's own SHA-256, build and revision masked, as each build has its
own).

  tests/compare_summary_outputs.py REFERENCE CANDIDATE [--quick]

The cases: the examples and validation data sets in every format and under
the options that change the reading or the figures (--arithmetic single,
--log, --bootstrap, --coverage t, --outliers, --below-limit, --detection-limit,
--decimal-comma), and generated tables in every layout the reader knows
(wide, wide with element prefixes, an element column, long, long with
labels, TSV, quoted cells, a units row, missing cells and tokens, values
below the limit, a cost-saving unbalanced header, sites without values,
rows with mistakes, duplicate sites, NaN and infinity texts) and the raw
format, each in a few sizes. Prints one line per difference and a summary;
the exit status is 1 when anything differs.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1798000000")
FORMATS = ["csv", "json", "table", "html"]


def run(program, args, cwd):
    p = subprocess.run([program] + args, cwd=cwd, env=ENV, capture_output=True, timeout=600)
    return p.returncode, p.stdout, p.stderr


def masked(text, program):
    # The certificate names the program by its path and digest, its build,
    # the folder of the data sets it found beside it, and the time it is made.
    text = re.sub(rb"[0-9a-f]{64}", b"<digest>", text)
    text = re.sub(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", b"<date>", text)
    text = re.sub(rb"\b([0-9a-f]{40}|unknown)\b", b"<revision>", text)
    text = re.sub(rb"(revision|build|GNU|Clang)\b[^\n<]*", rb"\1 <masked>", text)
    top = os.path.dirname(os.path.dirname(os.path.abspath(program))).encode()
    return text.replace(top, b"<top>")


def value(rng, level, spread=0.05):
    return "%.3f" % (level * (1.0 + spread * rng.gauss(0, 1)))


def wide_table(rng, sites, elements, samples, analyses, sep=",", prefix=True, units=False, holes=0.0,
               tokens=(), below=0.0, quote=False, decimal=".", drop_cells=()):
    cells = [(j, k) for j in range(samples) for k in range(analyses) if (j, k) not in drop_cells]
    head = ["site"]
    for e in range(elements):
        for j, k in cells:
            name = "S%dA%d" % (j + 1, k + 1)
            head.append(("E%d." % (e + 1) + name) if prefix and elements > 1 else name)
    lines = [sep.join(head)]
    if units:
        lines.append(sep.join([""] + ["mg/kg"] * (len(head) - 1)))
    levels = [100 + 900 * rng.random() for _ in range(elements)]
    for i in range(sites):
        row = ["P%d" % (i + 1)]
        for e in range(elements):
            for _ in cells:
                r = rng.random()
                if r < holes:
                    row.append("")
                elif r < holes + below:
                    row.append("<0.5")
                elif tokens and r < holes + below + 0.02:
                    row.append(rng.choice(tokens))
                else:
                    text = value(rng, levels[e])
                    if decimal == ",":
                        text = text.replace(".", ",")
                    row.append('"%s"' % text if quote or (decimal == "," and sep == ",") else text)
        lines.append(sep.join(row))
    return "\n".join(lines) + "\n"


def long_table(rng, sites, elements, samples, analyses, labels=False, holes=0.0):
    lines = ["element,site,sample,analysis,value"]
    for e in range(elements):
        level = 50 + 500 * rng.random()
        for i in range(sites):
            for j in range(samples):
                for k in range(analyses):
                    if rng.random() < holes:
                        continue
                    sample = "D%d" % (j + 1) if labels else str(j + 1)
                    analysis = "R%c" % "ab"[k % 2] + str(k) if labels else str(k + 1)
                    lines.append("Cu%d,L%d,%s,%s,%s" % (e, i + 1, sample, analysis, value(rng, level)))
    rng.shuffle(lines[1:])
    return "\n".join(lines) + "\n"


def element_column_table(rng, sites, elements):
    lines = ["element,site,S1A1,S1A2,S2A1,S2A2"]
    for e in range(elements):
        level = 10 + 90 * rng.random()
        for i in range(sites):
            lines.append(",".join(["Zn%d" % e, "Q%d" % i] + [value(rng, level) for _ in range(4)]))
    return "\n".join(lines) + "\n"


def raw_file(rng, sites, elements, samples, analyses):
    lines = []
    for _ in range(elements):
        level = 20 + 80 * rng.random()
        for _ in range(sites):
            lines.append(" ".join("%.2f" % (level * (1 + 0.05 * rng.gauss(0, 1))) for _ in range(samples * analyses)))
    return "\r\n".join(lines) + "\r\n"


def cases(work, quick):
    """(name, arguments, working directory) of every run."""
    examples = os.path.join(ROOT, "examples")
    validation = os.path.join(examples, "validation")
    out = []
    sizes = [3, 40] if quick else [3, 40, 700]
    for f in FORMATS:
        out.append(("survey %s" % f, ["--design", "12x2x2", "--format", f, "survey.dat"], examples))
        out.append(("survey single %s" % f, ["--design", "12x2x2", "--arithmetic", "single", "--format", f,
                                             "survey.dat"], examples))
        out.append(("lab-export %s" % f, ["--decimal-comma", "--below-limit", "half", "--format", f,
                                          "lab-export.csv"], examples))
    out.append(("outlier outliers", ["--design", "3x2x2", "--format", "table", "--outliers", "outlier.dat"], examples))
    out.append(("survey svg", ["--design", "12x2x2", "--format", "svg", "--element", "2", "survey.dat"], examples))
    out.append(("survey svg differences", ["--design", "12x2x2", "--format", "svg", "--element", "Zn", "--chart",
                                           "differences", "--names", "Cu,Zn,Pb", "survey.dat"], examples))
    out.append(("survey log bootstrap", ["--design", "12x2x2", "--log", "--bootstrap", "200", "--format", "json",
                                         "survey.dat"], examples))
    out.append(("survey single bootstrap", ["--design", "12x2x2", "--arithmetic", "single", "--bootstrap", "100",
                                            "--coverage", "t", "--format", "table", "--outliers", "survey.dat"],
                examples))
    for name in sorted(os.listdir(validation)):
        if name.endswith(".csv"):
            for f in ["csv", "json"]:
                out.append(("validation %s %s" % (name, f), ["--format", f, "--below-limit", "half",
                                                           os.path.join(validation, name)], examples))
    for f in FORMATS:
        out.append(("validate %s" % f, ["validate", "--format", f], examples))

    rng = random.Random(25)
    files = {}

    def add(name, text):
        path = os.path.join(work, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        files[name] = path
        return path

    for n in sizes:
        tables = {
            "wide%d.csv" % n: wide_table(rng, n, 3, 2, 2),
            "wide1-%d.csv" % n: wide_table(rng, n, 1, 2, 2),
            "units%d.csv" % n: wide_table(rng, n, 2, 2, 2, units=True),
            "holes%d.csv" % n: wide_table(rng, n, 2, 2, 2, holes=0.1, tokens=("NA", "-", "NaN", "n/a")),
            "below%d.csv" % n: wide_table(rng, n, 2, 2, 2, below=0.05),
            "costsaving%d.csv" % n: wide_table(rng, n, 1, 2, 2, drop_cells=((1, 1),)),
            "three%d.csv" % n: wide_table(rng, n, 2, 3, 2),
            "tabs%d.tsv" % n: wide_table(rng, n, 2, 2, 2, sep="\t"),
            "quoted%d.csv" % n: wide_table(rng, n, 2, 2, 2, quote=True),
            "comma%d.csv" % n: wide_table(rng, n, 2, 2, 2, sep=";", decimal=","),
            "long%d.csv" % n: long_table(rng, n, 2, 2, 2),
            "longlabels%d.csv" % n: long_table(rng, n, 2, 2, 2, labels=True, holes=0.05),
            "elements%d.csv" % n: element_column_table(rng, n, 3),
        }
        for name, text in tables.items():
            add(name, text)
        add("raw%d.dat" % n, raw_file(rng, n, 2, 2, 2))
    # Sites without values, a mistake, a site twice, NaN and infinity texts.
    add("empty-site.csv", "site,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,,,,\nC,4,5,6,8\nD,2,2,5,1\n")
    add("mistake.csv", "site,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,1,x,3,4\nC,4,5,6,8\n")
    add("twice.csv", "site,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,1,2,3,4\nA,4,5,6,8\n")
    for text in ["nan", "NaN", "-nan", "inf", "-inf", "Infinity", "nan(1)", "1e400", "0x1p3", "1e-400"]:
        add("odd-%s.csv" % text.replace("(", "_").replace(")", "_"),
            "site,S1A1,S1A2,S2A1,S2A2\nA,1,2,3,4\nB,%s,2,3,4\nC,4,5,6,8\n" % text)
    add("implausible.csv", "site,S1A1,S1A2,S2A1,S2A2\nA,1000,1002,1003,1004\nB,1001,2,1003,1004\n"
        "C,1004,1005,1006,1008\nD,1000,1002,1005,9000000\n")

    for name, path in sorted(files.items()):
        if name.startswith("raw"):
            n = int(re.sub(r"\D", "", name))
            base = ["--design", "%dx2x2" % n, path]
            out.append((name, base, work))
            out.append((name + " single", ["--arithmetic", "single"] + base, work))
            out.append((name + " table", ["--format", "table", "--outliers"] + base, work))
            continue
        extra = ["--decimal-comma"] if name.startswith("comma") else []
        extra += ["--below-limit", "half"] if name.startswith("below") else []
        formats = ["csv", "json", "table"] if not name.endswith("700.csv") else ["csv"]
        for f in formats:
            out.append(("%s %s" % (name, f), extra + ["--format", f, path], work))
        out.append((name + " single", extra + ["--arithmetic", "single", path], work))
        if not name.startswith("odd"):
            out.append((name + " html", extra + ["--format", "html", path], work))
            out.append((name + " log", extra + ["--log", "--format", "table", "--outliers-beyond", "0", path],
                        work))
    out.append(("below detection limit", ["--detection-limit", "0.4", "--below-limit", "limit",
                                          files["below3.csv"]], work))
    out.append(("below drop", ["--below-limit", "drop", "--format", "json", files["below40.csv"]], work))
    out.append(("bootstrap wide", ["--bootstrap", "100", "--threads", "3", files["wide40.csv"]], work))
    out.append(("element column", ["--element-column", "element", "--format", "json", files["elements40.csv"]],
                work))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--quick", action="store_true", help="smaller tables only")
    args = parser.parse_args()
    differences = 0
    with tempfile.TemporaryDirectory() as work:
        all_cases = cases(work, args.quick)
        for name, arguments, cwd in all_cases:
            ref = run(os.path.abspath(args.reference), arguments, cwd)
            got = run(os.path.abspath(args.candidate), arguments, cwd)
            if arguments[0] == "validate":
                ref = (ref[0], masked(ref[1], args.reference), masked(ref[2], args.reference))
                got = (got[0], masked(got[1], args.candidate), masked(got[2], args.candidate))
            for what, a, b in zip(("exit status", "output", "messages"), ref, got):
                if a != b:
                    differences += 1
                    print("differs: %s: %s" % (name, what))
        print("%d runs compared, %d differences" % (len(all_cases), differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
