#!/usr/bin/python3
"""Prints a table as python3-dbfread reads it: one line per record, live records first, then
the deleted ones; text as Python ascii() of its latin-1 bytes. Usage: dbfread_dump.py T.dbf"""
import sys

from dbfread import DBF


def show(value):
    if isinstance(value, str):
        return ascii(value)
    if hasattr(value, "isoformat"):
        return value.isoformat()
    return repr(value)


def main():
    table = DBF(sys.argv[1], encoding="latin-1", char_decode_errors="strict")
    print("version=0x%02x fields=%s" % (table.header.dbversion,
                                         ",".join("%s:%s:%d:%d" % (f.name, f.type, f.length,
                                                                   f.decimal_count)
                                                  for f in table.fields)))
    for kind, records in (("live", table), ("deleted", table.deleted)):
        for record in records:
            print(kind, " ".join("%s=%s" % (k, show(v)) for k, v in record.items()))


main()
