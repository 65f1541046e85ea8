#!/usr/bin/env python3
"""Writes a zip again so that the same files give the same bytes.

    release_zip.py ZIP EPOCH

CPack's zip (libarchive's writer) stores what it finds on disk: each file's
modification, access and change times, in local time and in an extra field,
the owner's uid and gid, the mode as the umask left it, and the files in the
order the file system lists them. So two builds of one commit give two zips.
This writes the same entries in their place: sorted by name, each with EPOCH
(seconds since 1970, UTC) as its time, mode 0644, or 0755 for what was
executable, no extra field, deflated at level 9.
"""

import os
import sys
import time
import zipfile

# A zip's MS-DOS time holds the years 1980 to 2107.
EARLIEST = 315532800  # 1980-01-01 00:00:00 UTC
LATEST = 4354819198  # 2107-12-31 23:59:58 UTC


def zip_time(epoch):
    """EPOCH as a zip entry's date and time, in UTC, within what a zip holds."""
    return time.gmtime(min(max(epoch, EARLIEST), LATEST))[:6]


def unix_mode(info):
    """The mode to store for INFO: 0755 for a folder or an executable file,
    0644 for any other file."""
    if info.is_dir():
        return 0o040755
    executable = (info.external_attr >> 16) & 0o100
    return 0o100755 if executable else 0o100644


def read_entries(path):
    """The zip's entries as (name, mode, bytes), sorted by name."""
    with zipfile.ZipFile(path) as archive:
        entries = [(info.filename, unix_mode(info), archive.read(info))
                   for info in archive.infolist()]
    names = [name for name, _, _ in entries]
    if len(set(names)) != len(names):
        raise SystemExit(f"{path}: an entry's name comes twice")
    return sorted(entries)


def write_entries(path, entries, epoch):
    """Writes ENTRIES to PATH (through a file beside it), each dated EPOCH."""
    scratch = path + ".writing"
    with zipfile.ZipFile(scratch, "w") as archive:
        for name, mode, data in entries:
            info = zipfile.ZipInfo(name, zip_time(epoch))
            info.create_system = 3  # Unix, so that the mode is read back
            info.external_attr = mode << 16
            if name.endswith("/"):
                info.external_attr |= 0x10  # MS-DOS folder flag
                info.compress_type = zipfile.ZIP_STORED
                archive.writestr(info, data)
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)
    os.replace(scratch, path)


def main(argv):
    if len(argv) != 3 or not argv[2].isdigit():
        raise SystemExit("usage: release_zip.py ZIP EPOCH (seconds since 1970, UTC)")
    path, epoch = argv[1], int(argv[2])
    write_entries(path, read_entries(path), epoch)


if __name__ == "__main__":
    main(sys.argv)
