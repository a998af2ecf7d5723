#!/usr/bin/python3
"""Tables written by python3-dbf go through Tabulon to XML and back; python3-dbfread reads the
written and the rebuilt table and must see the same fields and records."""
import os
import shutil
import subprocess
import sys
import tempfile

import dbf
import dbfread

FIELDS = "NAME C(30); QTY N(9,3); WHEN D; OK L; NOTE M"
ROWS = [
    ("M\xfcller & S\xf6hne", 12.5, dbf.Date(2026, 12, 14), True, "line 1\r\nline 2\ttab"),
    ("  padded  ", -1234.125, dbf.Date(1999, 1, 31), False, "<xml> & =3D equals"),
    ("", 0, None, None, ""),
    ("last", 99999.999, dbf.Date(2000, 2, 29), True, "x" * 5000 + "\xe9"),
]


def run(tabulon, folder, *args):
    result = subprocess.run([tabulon, *args], cwd=folder, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, errors="replace")
    if result.returncode != 0:
        sys.exit(f"Tabulon {args} ended with {result.returncode}: {result.stdout}")
    return result.stdout


def read(path):
    table = dbfread.DBF(path, encoding="latin-1", load=True, ignore_missing_memofile=False)
    fields = [(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    # An empty memo may be stored as a reference to an empty block or as no reference at all.
    memos = [f.name for f in table.fields if f.type == "M"]
    records = [{k: ("" if k in memos and v is None else v) for k, v in dict(r).items()}
               for r in table.records]
    return fields, records


def main():
    tabulon = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="tabulon_oracle_")
    try:
        table = dbf.Table(os.path.join(folder, "orders.dbf"), FIELDS, dbf_type="fp",
                          codepage="cp1252")
        table.open(dbf.READ_WRITE)
        for row in ROWS:
            table.append(row)
        table.close()
        expected = read(os.path.join(folder, "orders.dbf"))

        run(tabulon, folder, "orders.dbf")
        os.rename(os.path.join(folder, "orders.dbf"), os.path.join(folder, "written.dbf"))
        for name in os.listdir(folder):
            if name.lower() == "orders.fpt":
                os.rename(os.path.join(folder, name), os.path.join(folder, "written.fpt"))
        out = run(tabulon, folder, "orders.dbf.xml")
        if "DBF-file = orders.dbf" not in out:
            sys.exit(f"unexpected output: {out!r}")
        actual = read(os.path.join(folder, "orders.dbf"))
        if actual[0] != expected[0]:
            sys.exit(f"fields differ: {actual[0]} instead of {expected[0]}")
        if len(actual[1]) != len(expected[1]):
            sys.exit(f"{len(actual[1])} records instead of {len(expected[1])}")
        for number, (got, want) in enumerate(zip(actual[1], expected[1]), 1):
            for name in want:
                if got[name] != want[name]:
                    sys.exit(f"record {number}, {name}: {got[name]!r:.80} instead of {want[name]!r:.80}")
        print(f"{len(expected[1])} records of {len(expected[0])} fields survived the round trip")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
