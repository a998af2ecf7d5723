#!/usr/bin/python3
"""Writes a small table with python3-dbf for the engine to read.
Usage: dbf_make.py OUT.dbf fp|vfp|db3"""
import datetime
import sys

import dbf


def main():
    out, kind = sys.argv[1], sys.argv[2]
    table = dbf.Table(out, "NAME C(10); AMOUNT N(10,2); QTY N(5,0); WHEN D; OK L; NOTE M",
                      dbf_type=kind, codepage="cp1252")
    table.open(dbf.READ_WRITE)
    try:
        table.append({"name": "alpha", "amount": 12.5, "qty": 3,
                      "when": datetime.date(2024, 1, 31), "ok": True,
                      "note": "line1\r\nline2\ttab"})
        table.append({"name": "beta", "amount": -7.25, "qty": -5, "ok": False})
        dbf.delete(table[-1])
        table.append({"name": "gamma", "note": "x" * 300})
    finally:
        table.close()


main()
