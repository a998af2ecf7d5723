"""The headless export of a generated archive table against an independent computation of the
same grid with pandas: pivot by point, resample at the interval from the first time stamp, take
each interval's last value and carry it forward. Exit 77 when pandas or dbfread is missing."""
import os
import subprocess
import sys
import tempfile

try:
    import dbfread
    import pandas as pd
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

STOP_THRESHOLD = 6000000
STATUS_UNDEFINED = 17


def expected_lines(table, point_ids, interval):
    records = pd.DataFrame(iter(dbfread.DBF(table, char_decode_errors="strict")))
    records["POINTID"] = records["POINTID"].str.rstrip(" ")
    records["t"] = pd.to_datetime(records["TIME"], format="%Y%m%d%H%M%S")
    kept = records[records["VAL"] < STOP_THRESHOLD]
    first, last = kept["t"].min(), kept["t"].max()
    rows = int((last - first).total_seconds()) // interval + 1
    axis = pd.date_range(first, periods=rows, freq=f"{interval}s")
    values = kept[(kept["STS"] != STATUS_UNDEFINED) & kept["POINTID"].isin(point_ids)]
    grid = (values.pivot_table(index="t", columns="POINTID", values="VAL", aggfunc="last")
            .resample(f"{interval}s", origin=first).last()
            .reindex(axis).ffill())
    lines = []
    for instant, row in grid.iterrows():
        cells = []
        for point in point_ids:
            value = row.get(point, float("nan"))
            cells.append('""' if pd.isna(value) else ("%f" % value).replace(".", ","))
        lines.append(instant.strftime("%Y.%m.%d %H:%M:%S") + "".join("\t" + c for c in cells))
    return lines


def main():
    archwrite, sampex = sys.argv[1], sys.argv[2]
    interval = 60
    with tempfile.TemporaryDirectory(prefix="sampex-crosscheck-") as folder:
        table = os.path.join(folder, "_ARCHIVE.DBF")
        subprocess.run([archwrite, table, "--points", "6", "--rows", "30000", "--every", "45",
                        "--stop-every", "53", "--undefined-every", "71", "--seed", "7"],
                       check=True, stdout=subprocess.DEVNULL)
        point_ids = ["P0002", "P0005", "P0001", "P0006", "NOSUCH"]
        pattern = os.path.join(folder, "points.pat")
        with open(pattern, "wb") as out:
            for number, point in enumerate(point_ids):
                out.write(f"{point}\t{number}\tpoint {point}\r\r\n".encode())
        target = os.path.join(folder, "out.txt")
        subprocess.run([sampex, "--export", table, target, "--interval", str(interval),
                        "--pattern", pattern], check=True, stdout=subprocess.DEVNULL)
        with open(target, "rb") as written:
            lines = written.read().decode("latin-1").split("\r\n")
        assert lines[-1] == "", "the file ends with CR LF"
        got = lines[2:-1]
        want = expected_lines(table.replace(".DBF", ".dbf"), point_ids, interval)
        if len(got) != len(want):
            print(f"rows: export {len(got)}, pandas {len(want)}")
            return 1
        for number, (mine, theirs) in enumerate(zip(got, want)):
            if mine != theirs:
                print(f"row {number}:\n  export {mine!r}\n  pandas {theirs!r}")
                return 1
        print(f"{len(got)} rows of {len(point_ids)} points agree")
        return 0


if __name__ == "__main__":
    sys.exit(main())
