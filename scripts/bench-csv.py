#!/usr/bin/env python3
"""Turns Google Benchmark JSON (stdin) into its CSV layout (stdout). The library's own CSV writer
stops a program whose benchmarks report different counters; here each counter gets a column and a
run without it leaves the cell empty."""
import csv
import json
import sys

FIXED = ["name", "iterations", "real_time", "cpu_time", "time_unit", "bytes_per_second", "items_per_second",
         "label", "error_occurred", "error_message"]
KNOWN = set(FIXED) | {"family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                      "repetition_index", "threads", "aggregate_name", "aggregate_unit"}

runs = json.load(sys.stdin).get("benchmarks", [])
counters = []
for run in runs:
    for key in run:
        if key not in KNOWN and key not in counters:
            counters.append(key)
out = csv.writer(sys.stdout, lineterminator="\n")
out.writerow(FIXED + counters)
for run in runs:
    out.writerow([run.get(k, "") for k in FIXED] + [run.get(k, "") for k in counters])
