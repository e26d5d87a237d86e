#!/usr/bin/env python3
"""Writes the city list (Halvern/resources/cities.txt) from tzdata's zone1970.tab and iso3166.tab.

Each time zone gives one line: its place ("_" read as a blank) and the country of its first
country code, "place|country", sorted, without duplicates, LF line ends. The output depends on
nothing but the two tables. The list is made from the copies in tests/media/tzdata (a test
checks that it still is); to take a newer tzdata, copy its two tables there and run

    tools/make-cities.py [folder holding the tables, /usr/share/zoneinfo by default] [output file]
"""
import sys
from pathlib import Path


def rows(path):
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            yield line.split("\t")


def cities(zoneinfo):
    countries = {fields[0]: fields[1] for fields in rows(zoneinfo / "iso3166.tab")}
    seen = set()
    for fields in rows(zoneinfo / "zone1970.tab"):
        place = fields[2].rsplit("/", 1)[-1].replace("_", " ")
        country = countries.get(fields[0].split(",")[0], "")
        entry = f"{place}|{country}" if country else place
        if "|" not in place and entry not in seen:
            seen.add(entry)
            yield entry


def main():
    zoneinfo = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo")
    out = Path(sys.argv[2] if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent / "Halvern/resources/cities.txt")
    text = "".join(entry + "\n" for entry in sorted(cities(zoneinfo), key=lambda e: (e.casefold(), e)))
    out.write_bytes(text.encode("utf-8"))


if __name__ == "__main__":
    main()
