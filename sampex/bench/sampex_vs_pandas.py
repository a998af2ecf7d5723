"""Sampex's headless export against pandas on one generated archive table, side by side: wall
time and peak memory of each whole run, the table-reading time apart.

pandas reads a CSV of the same table (made once, untimed), keeps what Sampex keeps (no stop
records for the axis; no stop records and no undefined status for the values), then
pivot_table + resample(interval).last() + ffill on the same axis, and writes the grid; "plain"
pivots the time stamps as they are, "binned" cuts them to their interval first.

usage: sampex_vs_pandas.py <archwrite> <Sampex> [--rows N] [--points N] [--interval S] [--dir D]
"""
import argparse
import os
import re
import subprocess
import sys
import time

PANDAS_RUN = r'''
import sys, time
import pandas as pd
csv, target, interval, points = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split(",")
binned = sys.argv[5] == "binned"
t0 = time.monotonic()
records = pd.read_csv(csv, dtype={"POINTID": "category", "TIME": "int64", "VAL": "float64",
                                  "STS": "int64"})
stamp = records["TIME"]
records["t"] = pd.to_datetime(pd.DataFrame({
    "year": stamp // 10**10, "month": stamp // 10**8 % 100, "day": stamp // 10**6 % 100,
    "hour": stamp // 10**4 % 100, "minute": stamp // 100 % 100, "second": stamp % 100}))
t1 = time.monotonic()
kept = records[records["VAL"] < 6000000]
first, last = kept["t"].min(), kept["t"].max()
rows = int((last - first).total_seconds()) // interval + 1
values = kept[(kept["STS"] != 17) & kept["POINTID"].isin(points)]
if binned:
    # The instants cut to their interval first, so the pivot holds one row per interval, not
    # one per distinct time stamp.
    values = values.assign(t=first + (values["t"] - first) // pd.Timedelta(seconds=interval)
                           * pd.Timedelta(seconds=interval))
grid = (values.pivot_table(index="t", columns="POINTID", values="VAL", aggfunc="last",
                           observed=True)
        .resample(f"{interval}s", origin=first).last()
        .reindex(pd.date_range(first, periods=rows, freq=f"{interval}s"))
        .reindex(columns=points).ffill())
t2 = time.monotonic()
grid.index = grid.index.strftime("%Y.%m.%d %H:%M:%S")
grid.to_csv(target, sep="\t", float_format="%f", na_rep='""', lineterminator="\r\n")
t3 = time.monotonic()
print(f"read {t1 - t0:.3f} compute {t2 - t1:.3f} write {t3 - t2:.3f} rows {len(grid)}")
'''


def timed(command):
    """Runs command under /usr/bin/time; gives (wall s, peak KiB, stderr, stdout)."""
    result = subprocess.run(["/usr/bin/time", "-f", "TIME %e %M"] + command,
                            capture_output=True, text=True, check=True)
    wall, peak = re.search(r"TIME ([\d.]+) (\d+)", result.stderr).groups()
    return float(wall), int(peak), result.stderr, result.stdout


def write_csv(table, csv):
    import numpy as np
    import pandas as pd
    with open(table, "rb") as raw:
        header = raw.read(32)
    count = int.from_bytes(header[4:8], "little")
    start = int.from_bytes(header[8:10], "little")
    layout = np.dtype([("del", "S1"), ("POINTID", "S22"), ("TIME", "S14"), ("VAL", "S12"),
                       ("STS", "S11")])
    records = np.fromfile(table, dtype=layout, count=count, offset=start)
    frame = pd.DataFrame({
        "POINTID": np.char.rstrip(records["POINTID"]).astype(str),
        "TIME": records["TIME"].astype(str),
        "VAL": records["VAL"].astype(float),
        "STS": records["STS"].astype(float).astype(int),
    })[records["del"] != b"*"]
    frame.to_csv(csv, index=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("archwrite")
    parser.add_argument("sampex")
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--points", type=int, default=100)
    parser.add_argument("--interval", type=int, default=60)
    parser.add_argument("--dir", default="/tmp/sampex-bench")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    table = os.path.join(args.dir, f"arch{args.rows}.dbf")
    csv = os.path.join(args.dir, f"arch{args.rows}.csv")
    points = [f"P{n:04d}" for n in range(1, args.points + 1)]
    if not os.path.exists(table):
        t0 = time.monotonic()
        subprocess.run([args.archwrite, table, "--replace", "--points", str(args.points),
                        "--rows", str(args.rows), "--every", "60"], check=True)
        print(f"archwrite: {time.monotonic() - t0:.1f} s for {args.rows} rows")
    if not os.path.exists(csv):
        write_csv(table, csv)
    pattern = os.path.join(args.dir, "points.pat")
    with open(pattern, "wb") as out:
        for number, point in enumerate(points, 1):
            out.write(f"{point}\t{number}\t{point}\r\r\n".encode())

    wall, peak, err, out = timed([args.sampex, "--export", table,
                                  os.path.join(args.dir, "sampex.txt"), "--interval",
                                  str(args.interval), "--pattern", pattern, "--overwrite",
                                  "--timings"])
    phases = dict((name, float(s)) for name, s in re.findall(r"^([\w ]+): ([\d.]+) s$", err, re.M))
    sampex_read = phases.get("Analyzing Files", 0) + phases.get("Reading Files", 0)
    sampex_rows = re.search(r"(\d+) records", out).group(1)

    pandas = {}
    for mode in ("binned", "plain"):
        pwall, ppeak, _, pout = timed([sys.executable, "-c", PANDAS_RUN, csv,
                                       os.path.join(args.dir, f"pandas-{mode}.txt"),
                                       str(args.interval), ",".join(points), mode])
        pandas[mode] = (pwall, ppeak, float(re.search(r"read ([\d.]+)", pout).group(1)),
                        pout.strip())
    prows = re.search(r"rows (\d+)", pandas["plain"][3]).group(1)

    print(f"table: {args.rows} rows, {args.points} points, interval {args.interval} s; "
          f"grid rows: Sampex {sampex_rows}, pandas {prows}")
    print(f"{'':15} {'wall s':>8} {'read s':>8} {'peak MiB':>9}")
    print(f"{'Sampex':15} {wall:8.2f} {sampex_read:8.2f} {peak / 1024:9.1f}")
    for mode, (pwall, ppeak, pread, _) in pandas.items():
        print(f"{'pandas ' + mode:15} {pwall:8.2f} {pread:8.2f} {ppeak / 1024:9.1f}")
    print("Sampex phases: " + ", ".join(f"{k} {v:.2f} s" for k, v in phases.items()))
    for mode, (_, _, _, pout) in pandas.items():
        print(f"pandas {mode} phases: {pout}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
