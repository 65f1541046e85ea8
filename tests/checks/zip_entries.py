#!/usr/bin/env python3
"""What the release checks read of a zip's entries.

    zip_entries.py dated ZIP EPOCH          names each entry not dated EPOCH
    zip_entries.py compare ZIP ZIP          names what differs between two zips
    zip_entries.py sorted ZIP               names each entry out of its name's order
    zip_entries.py drop ZIP OUT FILE        OUT: ZIP without the entry FILE
    zip_entries.py cut ZIP OUT FILE LINE    OUT: ZIP with every line LINE taken
                                            out of the entry FILE

EPOCH is seconds since 1970, UTC; a zip stores times in steps of 2 s, from
1980 on. The first three exit 1 when they name anything (or the zip is empty).
FILE is an entry's name in the zip's folder; drop and cut fail when the zip
has no such entry, or cut finds no such line in it.
"""

import sys
import time
import zipfile


def expected_time(epoch):
    year, month, day, hour, minute, second = time.gmtime(max(epoch, 315532800))[:6]
    return (year, month, day, hour, minute, second - second % 2)


def entries(path):
    with zipfile.ZipFile(path) as archive:
        return archive.infolist()


def dated(path, epoch):
    want = expected_time(epoch)
    found = entries(path)
    wrong = [f"{e.filename} is dated {e.date_time}, not {want}" for e in found if e.date_time != want]
    return wrong if found else ["no entries"]


def out_of_order(path):
    """Each entry that comes before one whose name sorts before its own: the
    zip's order must not depend on the order a file system lists files in."""
    names = [e.filename for e in entries(path)]
    wrong = [f"{a} comes before {b}" for a, b in zip(names, names[1:]) if a > b]
    return wrong if names else ["no entries"]


# What each entry holds besides its name, as the comparison shows it.
FIELDS = ("date_time", "external_attr", "create_system", "extra", "CRC", "compress_type", "compress_size")


def compare(first, second):
    a, b = entries(first), entries(second)
    lines = []
    if [e.filename for e in a] != [e.filename for e in b]:
        lines.append("the entries come in another order, or are others: "
                     f"{[e.filename for e in a]} / {[e.filename for e in b]}")
    by_name = {e.filename: e for e in b}
    for entry in a:
        other = by_name.get(entry.filename)
        if other is None:
            continue
        for field in FIELDS:
            x, y = getattr(entry, field), getattr(other, field)
            if x != y:
                shown = (x.hex(), y.hex()) if isinstance(x, bytes) else (x, y)
                lines.append(f"{entry.filename}: {field} {shown[0]} / {shown[1]}")
    return lines


def is_file(entry, name):
    return entry.filename.rsplit("/", 1)[-1] == name


def rewrite(path, out, name, change):
    """Writes OUT as ZIP with CHANGE(bytes) in place of the entry NAME (an entry
    dropped where CHANGE gives None)."""
    found = False
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for entry in source.infolist():
            data = source.read(entry)
            if is_file(entry, name):
                found = True
                data = change(data)
                if data is None:
                    continue
            target.writestr(entry, data)
    if not found:
        raise SystemExit(f"{path} has no entry {name}")


def cut_line(line):
    def change(data):
        lines = data.decode("utf-8").split("\n")
        kept = [l for l in lines if l.strip() != line.strip()]
        if len(kept) == len(lines):
            raise SystemExit(f"no line \"{line}\" to cut")
        return "\n".join(kept).encode("utf-8")
    return change


def main(argv):
    if len(argv) == 5 and argv[1] == "drop":
        rewrite(argv[2], argv[3], argv[4], lambda data: None)
        return 0
    if len(argv) == 6 and argv[1] == "cut":
        rewrite(argv[2], argv[3], argv[4], cut_line(argv[5]))
        return 0
    if len(argv) == 4 and argv[1] == "dated":
        lines = [f"{argv[2]}: {line}" for line in dated(argv[2], int(argv[3]))]
    elif len(argv) == 3 and argv[1] == "sorted":
        lines = [f"{argv[2]}: {line}" for line in out_of_order(argv[2])]
    elif len(argv) == 4 and argv[1] == "compare":
        lines = compare(argv[2], argv[3])
    else:
        raise SystemExit(__doc__)
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
