#!/usr/bin/env python3
"""Lists an image's delay imports as pefile reads them from the optional
header's delay-import directory, the way dependency viewers and scanners
read them: one "DLL FUNCTION" a line ("#N" for an ordinal), nothing for an
image whose directory is empty. Exits 1 when pefile reports the directory
as broken (a table that runs on into other bytes, say).

    read_delay_imports.py IMAGE
"""

import sys

import pefile

DELAY_IMPORT = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT"]


def main(argv):
    if len(argv) != 2:
        print("usage: read_delay_imports.py IMAGE", file=sys.stderr)
        return 2
    try:
        image = pefile.PE(argv[1], fast_load=True)
    except (OSError, pefile.PEFormatError) as error:
        print("read_delay_imports: %s: %s" % (argv[1], error), file=sys.stderr)
        return 1
    image.parse_data_directories(directories=[DELAY_IMPORT])
    problems = [w for w in image.get_warnings() if "elay" in w]
    for entry in getattr(image, "DIRECTORY_ENTRY_DELAY_IMPORT", []):
        dll = entry.dll.decode("ascii", "replace")
        for function in entry.imports:
            if function.name:
                print(dll, function.name.decode("ascii", "replace"))
            else:
                print(dll, "#%d" % function.ordinal)
    for problem in problems:
        print("read_delay_imports: %s: %s" % (argv[1], problem), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
