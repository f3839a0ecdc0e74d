#!/usr/bin/env python3
"""Compares what two builds of nestanova show, byte for byte: results.lis,
the standard output (or the screen of a pseudo-terminal), the standard
error and the exit status, with each run of call-trace lines ("address "
and five hex digits) folded into one masked line, since their number and
places are each build's own.

  tests/compare_outputs.py REFERENCE CANDIDATE [--threads N ...] [--quick]

With --exact the call-trace lines are compared as they are: for two builds
of the same sources (RelWithDebInfo against Debug or AddressSanitizer),
whose traces must be the same bytes.

REFERENCE and CANDIDATE are commands that start nestanova (a path, or a path
with arguments in one string). The reference runs on one thread: a
reference that reads the environment variable NESTANOVA_THREADS gets 1 (the
builds before the run options); where the tests' build nestanova_run_options
stands beside the reference, that runs with "--threads 1"; the candidate runs as given and, for each
--threads N, as the tests' build beside it with --threads N.

The cases: the fuzz corpus of whole runs (tests/fuzz/corpus/run), the
examples, generated files (bench/make_data's layout, written here),
failure cases (a missing file, bad values, a short file, one site, a full
disk, the data file being the report), each redirected, and the cases that
can ask a question also at a pseudo-terminal answered y and n, and with the
data file changed while a question waits. Prints one line per difference
and a summary; the exit status is 1 when anything differs.
"""

import argparse
import os
import pty
import random
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TRACE = re.compile(rb"(?:address [0-9A-F]{5}\r\n)+")
QUESTION = b"\r\nDo you wish to continue? "


EXACT = False


def mask(data):
    """Each run of call-trace lines folded into one masked line: their number
    and places are each build's own (kept as they are with --exact)."""
    return data if EXACT else TRACE.sub(b"address .....\r\n", data)


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode()


def generated(elements, sites, samples, analyses, seed, odd=0, kind=""):
    """Raw data like the benchmark's: values around a site level, an outlier
    now and then, one line per site; element `odd` all equal ("equal") or
    with a value that is no number ("token")."""
    rnd = random.Random(seed)
    lines = []
    for e in range(1, elements + 1):
        for i in range(sites):
            level = 50 + 10 * rnd.gauss(0, 1)
            values = []
            for v in range(samples * analyses):
                x = level + 2 * rnd.gauss(0, 1)
                if rnd.randrange(97) == 0:
                    x *= 5
                text = ("%.4f" % x)[:7]
                if e == odd and kind == "equal":
                    text = "7"
                if e == odd and kind == "token" and i == 2 and v == 1:
                    text = "abc"
                values.append(text)
            lines.append(" ".join(values))
    return crlf(lines)


class Case:
    def __init__(self, name, answers, files, console=False, change=None, file_limit=0, keys=b"yn"):
        self.name = name
        self.answers = answers      # bytes
        self.files = files          # {name: bytes or ("symlink", target) or ("hardlink", target)}
        self.console = console      # also at a pseudo-terminal
        self.change = change        # at a pseudo-terminal: (file, bytes) written at the first question
        self.file_limit = file_limit
        self.keys = keys


def lay(directory, files):
    for name, content in files.items():
        path = os.path.join(directory, name)
        if isinstance(content, tuple):
            kind, target = content
            if kind == "symlink":
                os.symlink(target, path)
            else:
                os.link(os.path.join(directory, target), path)
        else:
            with open(path, "wb") as f:
                f.write(content)


def command_for(program, threads, environment):
    """The argument list and environment of one run."""
    args = shlex.split(program)
    if "/" in args[0]:
        args[0] = os.path.abspath(args[0])
    env = dict(environment)
    if threads is not None:
        if args[0].endswith("nestanova_run_options"):
            args += ["--threads", str(threads)]
        else:
            env["NESTANOVA_THREADS"] = str(threads)
    return args, env


def run_redirected(program, threads, case):
    directory = tempfile.mkdtemp(prefix="nestanova-compare-")
    try:
        lay(directory, case.files)
        args, env = command_for(program, threads, os.environ)
        pre = None
        if case.file_limit:
            def pre():
                import resource
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (case.file_limit, case.file_limit))
        proc = subprocess.run(args, input=case.answers, cwd=directory, env=env, capture_output=True,
                              timeout=120, preexec_fn=pre)
        report = b""
        if os.path.exists(os.path.join(directory, "results.lis")):
            with open(os.path.join(directory, "results.lis"), "rb") as f:
                report = f.read()
        return (proc.returncode, report, proc.stdout, mask(proc.stderr))
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def run_console(program, threads, case, key):
    """A run at a pseudo-terminal: the answers typed line by line, each
    question answered with `key`; at the first question the case's change is
    made. Returns status, report, screen (standard error included) and the
    report at each question."""
    directory = tempfile.mkdtemp(prefix="nestanova-compare-")
    try:
        lay(directory, case.files)
        args, env = command_for(program, threads, os.environ)
        pid, master = pty.fork()
        if pid == 0:
            os.chdir(directory)
            import termios
            mode = termios.tcgetattr(0)
            mode[1] &= ~termios.ONLCR
            termios.tcsetattr(0, termios.TCSANOW, mode)
            os.execvpe(args[0], args, env)
        screen = b""
        at_questions = []
        typed = 0
        answers = case.answers.split(b"\r\n")[:-1]
        prompts = [b"Enter file name of raw data  ", b"# elements ", b"analyses per sample  "]
        seen = 0
        deadline = time.time() + 60
        ended = False
        while not ended:
            if time.time() >= deadline:
                os.kill(pid, signal.SIGKILL)
                screen += b"\n[killed: no end within the time allowed]"
                break
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    ended = True
                    continue
                screen += chunk
            # The prompts and the questions in the order they come.
            while True:
                prompt = screen.find(prompts[typed], seen) if typed < len(answers) else -1
                question = screen.find(QUESTION, seen)
                if question >= 0 and (prompt < 0 or question < prompt):
                    seen = question + len(QUESTION)
                    if not at_questions and case.change:
                        name, content = case.change
                        with open(os.path.join(directory, name), "wb") as f:
                            f.write(content)
                    report_now = b""
                    if os.path.exists(os.path.join(directory, "results.lis")):
                        with open(os.path.join(directory, "results.lis"), "rb") as f:
                            report_now = f.read()
                    at_questions.append(report_now)
                    os.write(master, key)
                elif prompt >= 0:
                    seen = prompt + len(prompts[typed])
                    os.write(master, answers[typed] + b"\r")
                    typed += 1
                else:
                    break
        _, raw = os.waitpid(pid, 0)
        os.close(master)
        status = os.waitstatus_to_exitcode(raw)
        report = b""
        if os.path.exists(os.path.join(directory, "results.lis")):
            with open(os.path.join(directory, "results.lis"), "rb") as f:
                report = f.read()
        return (status, report, mask(screen), tuple(at_questions))
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def cases(quick):
    out = []
    corpus = os.path.join(ROOT, "tests", "fuzz", "corpus", "run")
    for name in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, name), "rb") as f:
            content = f.read()
        answers, _, data = content.partition(b"\xff")
        # Redirected only: their answers need not be one line per prompt.
        out.append(Case("corpus/" + name, answers, {"d": data}))
    examples = os.path.join(ROOT, "examples")
    for name, elements, design in [("twosites.dat", "1", "2 2 2"), ("outlier.dat", "1", "3 2 2"),
                                   ("survey.dat", "3", "12 2 2")]:
        with open(os.path.join(examples, name), "rb") as f:
            out.append(Case("examples/" + name, crlf([name, elements, design]), {name: f.read()}, console=True))
    shapes = [(40, 60, 5, 5), (7, 300, 2, 2), (3, 5, 4, 5), (12, 24, 2, 2)]
    if not quick:
        shapes += [(200, 240, 5, 5), (1, 20000, 2, 2), (20, 240, 5, 5)]
    for i, (e, s, r, a) in enumerate(shapes):
        out.append(Case("generated %dx%dx%dx%d" % (e, s, r, a), crlf(["data.dat", str(e), "%d %d %d" % (s, r, a)]),
                        {"data.dat": generated(e, s, r, a, 100 + i)}))
    for odd in (1, 3, 5):
        for kind in ("equal", "token"):
            out.append(Case("failing element %d (%s) of 5 x 12x2x3" % (odd, kind), crlf(["data.dat", "5", "12 2 3"]),
                            {"data.dat": generated(5, 12, 2, 3, 7, odd, kind)}, console=True))
    good = crlf(["10 12 14 16", "20 22 24 26"])
    out += [
        Case("missing data file", crlf(["absent.dat", "2", "2 2 2"]), {}, console=True),
        Case("empty name", crlf(["", "2", "2 2 2"]), {}, console=True),
        Case("short data file", crlf(["data.dat", "3", "2 2 2"]), {"data.dat": good}, console=True),
        Case("one site", crlf(["data.dat", "2", "1 2 2"]), {"data.dat": good + good}, console=True),
        Case("one analysis per sample", crlf(["data.dat", "2", "2 2 1"]),
             {"data.dat": crlf(["10 14", "20 24", "11 15", "21 26"])}, console=True),
        Case("elements 0", crlf(["data.dat", "0", "2 2 2"]), {"data.dat": good}),
        Case("no design", crlf(["data.dat", "2"]), {"data.dat": good}),
        Case("a full disk", crlf(["data.dat", "40", "60 5 5"]), {"data.dat": generated(40, 60, 5, 5, 9)},
             file_limit=3000),
    ]
    two = crlf(["10 12 14 16", "20 22 24 26", "11 12 14 16", "20 22 24 29"])
    for label, answer, files in [
            ("results.lis", "results.lis", {"results.lis": two}),
            ("./results.lis", "./results.lis", {"results.lis": two}),
            ("a symbolic link to the report", "link.dat", {"results.lis": two, "link.dat": ("symlink", "results.lis")}),
            ("the report a symbolic link to the data", "data.dat",
             {"data.dat": two, "results.lis": ("symlink", "data.dat")}),
            ("a hard link to the report", "hard.dat", {"results.lis": two, "hard.dat": ("hardlink", "results.lis")})]:
        out.append(Case("data file is the report: " + label, crlf([answer, "2", "2 2 2"]), files, console=True))
    big = generated(4, 240, 5, 5, 17, 2, "equal")
    ends = [m.end() for m in re.finditer(b"\r\n", big)]
    other = generated(4, 240, 5, 5, 18)
    other_ends = [m.end() for m in re.finditer(b"\r\n", other)]
    first_two = big[:ends[479]]
    new_third = other[other_ends[479]:other_ends[719]]
    out.append(Case("data file cut at a question", crlf(["data.dat", "4", "240 5 5"]), {"data.dat": big},
                    console=True, change=("data.dat", first_two), keys=b"y"))
    out.append(Case("element 3 written anew at a question", crlf(["data.dat", "4", "240 5 5"]), {"data.dat": big},
                    console=True, change=("data.dat", first_two + new_third + big[ends[719]:]), keys=b"y"))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--threads", type=int, action="append", default=[])
    parser.add_argument("--quick", action="store_true", help="leave out the larger generated files")
    parser.add_argument("--exact", action="store_true",
                        help="compare the call-trace lines too (two builds whose traces are data, e.g. "
                             "RelWithDebInfo against Debug or a sanitizer build)")
    opts = parser.parse_args()
    global EXACT
    EXACT = opts.exact
    options_build = os.path.join(os.path.dirname(shlex.split(opts.candidate)[0]), "nestanova_run_options")
    # A reference with the tests' build beside it runs that with --threads 1.
    reference_options = os.path.join(os.path.dirname(shlex.split(opts.reference)[0]), "nestanova_run_options")
    if os.path.exists(reference_options):
        opts.reference = reference_options
    candidates = [(opts.candidate, None)]
    for n in opts.threads:
        candidates.append((options_build, n))
    differences = 0
    runs = 0
    for case in cases(opts.quick):
        ref = run_redirected(opts.reference, 1, case)
        for program, threads in candidates:
            runs += 1
            got = run_redirected(program, threads, case)
            if got != ref:
                differences += 1
                print("DIFFERS redirected: %s [%s%s]: status %s vs %s" %
                      (case.name, program, "" if threads is None else " --threads %d" % threads, ref[0], got[0]))
        if not case.console:
            continue
        for key in case.keys:
            k = bytes([key])
            ref = run_console(opts.reference, 1, case, k)
            for program, threads in candidates:
                runs += 1
                got = run_console(program, threads, case, k)
                if got != ref:
                    differences += 1
                    print("DIFFERS at a terminal answered %s: %s [%s%s]: status %s vs %s, %d vs %d questions" %
                          (k.decode(), case.name, program, "" if threads is None else " --threads %d" % threads,
                           ref[0], got[0], len(ref[3]), len(got[3])))
    print("%d runs compared with the reference on one thread, %d differ" % (runs, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
