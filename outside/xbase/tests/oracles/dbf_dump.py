#!/usr/bin/python3
"""Prints a table as python3-dbf reads it: one line per record in record order with its
deletion flag; text as Python ascii(). Usage: dbf_dump.py T.dbf"""
import sys

import dbf


def show(value):
    if isinstance(value, str):
        return ascii(value)
    if value is None or isinstance(value, (bool, int, float)):
        return repr(value)
    if hasattr(value, "isoformat"):
        return value.isoformat() if value else "None"
    return repr(value)


def main():
    table = dbf.Table(sys.argv[1])
    table.open(dbf.READ_ONLY)
    try:
        for record in table:
            mark = "deleted" if dbf.is_deleted(record) else "live"
            values = " ".join("%s=%s" % (name.upper(), show(record[name]))
                              for name in table.field_names)
            print(mark, values)
    finally:
        table.close()


main()
