#!/usr/bin/env python3
"""Runs every benchmark of the benchmark programs once, at each of its settings, and fails when a program
crashes or a benchmark reports an error, so that a broken benchmark, or a setting that outgrows what the
game accepts, is found by the test command and not by the next one who measures. Nothing is measured
here: the sanitized build's figures mean nothing.

  scripts/bench-once.py BENCH_DIR [JOBS]
  scripts/bench-once.py --self-test      check the runner on a stand-in benchmark program

Each program lists its benchmarks, and each listed instance runs for one iteration: ORV_BENCH_ONCE tells
the programs to take the least of what a benchmark fixes for itself (bench/support/RunOnce.h). Every
setting costs little more than the smallest and the largest of each family (on two cores, 88 s against
72 s). JOBS programs run at a time (default 2). The window benchmarks need a display.
"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
import time

# A program that runs this long is taken as hung.
TIMEOUT_SECONDS = 900
# The programs that take longest start first, so that the last ones to end run side by side (a minute
# or more each under the sanitizers; the window's plays its screens in real time).
LONGEST = ["bench_window", "bench_game", "bench_paths", "bench_screens"]


def tail(text, lines=40):
    return "\n".join(text.splitlines()[-lines:])


def run(program):
    """(program, seconds, benchmarks run, failure text or None)."""
    start = time.monotonic()
    env = dict(os.environ, ORV_BENCH_ONCE="1")
    try:
        listed = subprocess.run([program, "--benchmark_list_tests"], capture_output=True, text=True, errors="replace",
                                timeout=60, env=env)
    except subprocess.TimeoutExpired:
        return program, time.monotonic() - start, 0, "listing its benchmarks took over a minute"
    if listed.returncode != 0:
        return program, 0, 0, f"listing its benchmarks failed (exit {listed.returncode}):\n{tail(listed.stderr)}"
    names = listed.stdout.split()
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "report.json")
        try:
            # The programs trace to the terminal; the report goes to a file of its own.
            done = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_min_time=0",
                                   "--benchmark_out_format=json", "--benchmark_out=" + out],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                                  timeout=TIMEOUT_SECONDS, env=env)
        except subprocess.TimeoutExpired as e:
            output = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
            return program, time.monotonic() - start, 0, f"still running after {TIMEOUT_SECONDS} s:\n{tail(output)}"
        seconds = time.monotonic() - start
        if done.returncode != 0:
            how = f"signal {-done.returncode}" if done.returncode < 0 else f"exit {done.returncode}"
            return program, seconds, 0, f"ended with {how}:\n{tail(done.stdout)}"
        try:
            with open(out, encoding="utf-8") as f:
                report = json.load(f)
        except (OSError, json.JSONDecodeError) as e:
            return program, seconds, 0, f"wrote no report ({e}):\n{tail(done.stdout)}"
    ran = [b for b in report.get("benchmarks", []) if b.get("run_type") == "iteration"]
    errors = [f"{b['name']}: {b.get('error_message', '')}" for b in ran if b.get("error_occurred")]
    missing = sorted(set(names) - {b["name"] for b in ran})
    if errors or missing:
        return program, seconds, len(ran), "\n".join(errors + [f"{n}: did not run" for n in missing])
    return program, seconds, len(ran), None


# A stand-in benchmark program for the self-test: it lists FAMILY/N for the settings in its environment,
# and reports an error for the one named broken.
STAND_IN = """import json, os, sys
names = ["BM_Plain"] + ["BM_Crowd/%s" % n for n in os.environ["STAND_IN_SETTINGS"].split()]
if "--benchmark_list_tests" in sys.argv:
    print("\\n".join(names))
    sys.exit(0)
import re
wanted = re.compile(next(a for a in sys.argv if a.startswith("--benchmark_filter=")).split("=", 1)[1])
out = next(a for a in sys.argv if a.startswith("--benchmark_out=")).split("=", 1)[1]
ran = []
for n in names:
    if wanted.search(n):
        run = {"name": n, "run_type": "iteration"}
        if n == os.environ.get("STAND_IN_BROKEN"):
            run.update(error_occurred=True, error_message="levelO0: items: 155 entries; at most 150 are allowed")
        ran.append(run)
with open(out, "w") as f:
    json.dump({"benchmarks": ran}, f)
with open(os.environ["STAND_IN_LOG"], "a") as f:
    f.write(" ".join(r["name"] for r in ran) + "\\n")
"""


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "bench_standin")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#!" + sys.executable + "\n" + STAND_IN)
        os.chmod(program, 0o755)
        log = os.path.join(folder, "ran")
        # (what, the family's settings, the one broken, the runs expected, whether it fails)
        cases = [
            ("all well", "12 25 50 100", "", "BM_Plain BM_Crowd/12 BM_Crowd/25 BM_Crowd/50 BM_Crowd/100", False),
            ("the largest broken", "12 25 50 100", "BM_Crowd/100",
             "BM_Plain BM_Crowd/12 BM_Crowd/25 BM_Crowd/50 BM_Crowd/100", True),
            ("one between broken", "12 25 50 100", "BM_Crowd/25",
             "BM_Plain BM_Crowd/12 BM_Crowd/25 BM_Crowd/50 BM_Crowd/100", True),
            ("one setting", "7", "", "BM_Plain BM_Crowd/7", False),
        ]
        saved = dict(os.environ)
        for what, settings, broken, expected, fails in cases:
            os.environ.update(STAND_IN_SETTINGS=settings, STAND_IN_BROKEN=broken, STAND_IN_LOG=log)
            if os.path.exists(log):
                os.remove(log)
            failure = run(program)[3]
            with open(log, encoding="utf-8") as f:
                ran = f.read().strip()
            if ran != expected:
                failures.append(f"{what}: ran {ran!r}, expected {expected!r}")
            if bool(failure) != fails or (fails and broken not in failure):
                failures.append(f"{what}: {'failed' if failure else 'passed'} ({failure}), expected to "
                                f"{'fail naming ' + broken if fails else 'pass'}")
        os.environ.clear()
        os.environ.update(saved)
    for f in failures:
        print("self-test FAILED:", f)
    if not failures:
        print(f"self-test: {len(cases)} cases pass")
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip())
        return 2
    folder = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else 2
    names = [n for n in os.listdir(folder) if n.startswith("bench_") and os.access(os.path.join(folder, n), os.X_OK)]
    names.sort(key=lambda n: (LONGEST.index(n) if n in LONGEST else len(LONGEST), n))
    programs = [os.path.join(folder, n) for n in names]
    if not programs:
        print(f"no benchmark programs in {folder}")
        return 1
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for program, seconds, count, failure in pool.map(run, programs):
            name = os.path.basename(program)
            if failure:
                failed += 1
                print(f"{name} FAILED after {seconds:.1f} s: {failure}")
            else:
                print(f"{name}: {count} benchmarks in {seconds:.1f} s")
            sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
