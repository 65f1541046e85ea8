#!/usr/bin/env python3
"""Prints an image's PE CheckSum as stored in its optional header and as
pefile works it out from the image's bytes, the way Windows' own
CheckSumMappedFile does: "STORED COMPUTED", both in hexadecimal.

    read_checksum.py IMAGE
"""

import sys

import pefile


def main(argv):
    if len(argv) != 2:
        print("usage: read_checksum.py IMAGE", file=sys.stderr)
        return 2
    try:
        image = pefile.PE(argv[1], fast_load=True)
    except (OSError, pefile.PEFormatError) as error:
        print("read_checksum: %s: %s" % (argv[1], error), file=sys.stderr)
        return 1
    print("0x%X 0x%X" % (image.OPTIONAL_HEADER.CheckSum, image.generate_checksum()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
