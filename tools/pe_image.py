#!/usr/bin/env python3
"""Two things about a PE32+ image that binutils does not do.

    pe_image.py load-config IMAGE
        Points the load-configuration directory at `_load_config_used`.
    pe_image.py delay-imports IMAGE
        Lists the delay-loaded DLLs and functions, one "DLL FUNCTION" a line.
    pe_image.py writable-delay-iat IMAGE
        Makes the sections holding delay-import address tables writable.

load-config: Windows reads an image's load configuration (among it DependentLoadFlags,
where a DLL's static imports are looked for) through the optional header's
data directory 10. MSVC's linker and LLD point that entry at the
`_load_config_used` symbol; GNU ld (2.40 on Debian 12, 2.44 on Debian 13)
keeps the symbol but leaves the entry empty. This fills it in after the link, from the image's COFF symbol table,
so it must run before the image is stripped.

Exits 0 when the entry points at the symbol (filled in now, or already by the
linker); 1, with the reason, when the image has no such symbol, the entry
points elsewhere, or the structure is too small to hold DependentLoadFlags.

delay-imports: GNU ld leaves the delay-import directory empty too, and
dlltool's delay-import libraries put each DLL's descriptor where its object
lands. They are found by their content: a descriptor of RVAs (attributes 1)
whose DLL name, module handle, address table and name table all lie in the
image and whose name table names functions. Exits 1 when the image cannot be
read.

writable-delay-iat: MinGW's delay-load helper writes the address it resolves
into the delay-import address table, which dlltool puts among the ordinary
imports in .idata. GNU ld 2.44 (Debian 13) makes .idata read-only, and the
first call into a delay-loaded DLL then faults. This marks each section that
holds such a table writable, as .idata is under ld 2.40.
"""

import struct
import sys

SYMBOL = b"_load_config_used"
LOAD_CONFIG = 10
PE32_PLUS = 0x20B
# DependentLoadFlags is the WORD at 0x4E of IMAGE_LOAD_CONFIG_DIRECTORY64.
SMALLEST_SIZE = 0x50


class PeError(Exception):
    pass


class Image:
    """The headers of a PE32+ image held in `data`."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("not a PE image (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("not a PE image (no PE signature)")
        coff = pe + 4
        (self.section_count, self.symbol_table, self.symbol_count,
         optional_size) = struct.unpack_from("<2xH4xIIH", data, coff)
        self.optional = coff + 20
        if struct.unpack_from("<H", data, self.optional)[0] != PE32_PLUS:
            raise PeError("not a 64-bit (PE32+) image")
        self.sections = []
        self.section_table = table = self.optional + optional_size
        for i in range(self.section_count):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((name, rva, max(virtual_size, raw_size), raw_offset, raw_size))

    def section_header(self, index):
        return self.section_table + 40 * index

    def directory_offset(self, index):
        # PE32+: 112 bytes of fields before the data directories.
        return self.optional + 112 + 8 * index

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.directory_offset(index))

    def file_offset(self, rva, length):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva and rva + length <= start + min(size, raw_size):
                return raw_offset + rva - start
        raise PeError("RVA 0x%X is not in the file's sections" % rva)

    def holds_rva(self, rva, length):
        """Whether the image maps `length` bytes at `rva` (initialized or not)."""
        return any(start <= rva and rva + length <= start + size
                   for _, start, size, _, _ in self.sections)

    def symbol_rva(self, wanted):
        """The RVA of the external symbol `wanted`, from the COFF symbol table."""
        if self.symbol_table == 0 or self.symbol_count == 0:
            raise PeError("the image has no symbol table (stripped before this step?)")
        strings = self.symbol_table + 18 * self.symbol_count
        i = 0
        while i < self.symbol_count:
            entry = self.symbol_table + 18 * i
            raw_name = self.data[entry:entry + 8]
            value, section, _, storage, aux = struct.unpack_from("<IhHBB", self.data, entry + 8)
            if raw_name[:4] == b"\0\0\0\0":
                offset = strings + struct.unpack_from("<I", raw_name, 4)[0]
                name = self.data[offset:self.data.index(b"\0", offset)]
            else:
                name = raw_name.rstrip(b"\0")
            # Storage class 2: external, the only kind the loader's name means.
            if name == wanted and storage == 2 and 0 < section <= len(self.sections):
                return self.sections[section - 1][1] + value
            i += 1 + aux
        raise PeError("the image has no external symbol %s" % wanted.decode())


# An ImgDelayDescr: attributes, then the RVAs of the DLL's name, its module
# handle, address table, name table, bound and unload tables, and a time stamp.
DELAY_DESCRIPTOR = struct.Struct("<8I")
ORDINAL_FLAG = 1 << 63


def c_string(image, rva):
    offset = image.file_offset(rva, 1)
    end = image.data.find(b"\0", offset)
    if end < 0:
        raise PeError("unterminated string at RVA 0x%X" % rva)
    return image.data[offset:end].decode("ascii")


def delay_functions(image, name_table):
    """The functions a delay descriptor's name table lists, "#N" for ordinals."""
    functions = []
    rva = name_table
    while True:
        entry = struct.unpack_from("<Q", image.data, image.file_offset(rva, 8))[0]
        if entry == 0:
            return functions
        if entry & ORDINAL_FLAG:
            functions.append("#%d" % (entry & 0xFFFF))
        else:
            functions.append(c_string(image, entry + 2))  # after the hint
        rva += 8


def delay_descriptors(image):
    """[(dll, functions, address table RVA)] for every delay descriptor."""
    found = []
    data = image.data
    for _, start, _, raw_offset, raw_size in image.sections:
        for offset in range(raw_offset, raw_offset + raw_size - DELAY_DESCRIPTOR.size + 1, 4):
            fields = DELAY_DESCRIPTOR.unpack_from(data, offset)
            if fields[0] != 1 or 0 in fields[1:5]:
                continue
            try:
                dll = c_string(image, fields[1])
                image.file_offset(fields[3], 8)
                functions = delay_functions(image, fields[4])
            except (PeError, UnicodeDecodeError, struct.error):
                continue
            if not dll.lower().endswith(".dll") or not functions or \
                    not image.holds_rva(fields[2], 8):
                continue
            found.append((dll, functions, fields[3]))
    return found


def delay_imports(image):
    """[(dll, [function, ...])] for every delay descriptor in the image."""
    return [(dll, functions) for dll, functions, _ in delay_descriptors(image)]


IMAGE_SCN_MEM_WRITE = 0x80000000


def make_delay_iat_writable(path):
    """Marks the sections of the image's delay-import address tables writable."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    image = Image(data)
    tables = [iat for _, _, iat in delay_descriptors(image)]
    if not tables:
        raise PeError("the image has no delay imports")
    changed = []
    for index, (name, start, size, _, _) in enumerate(image.sections):
        if not any(start <= iat < start + size for iat in tables):
            continue
        header = image.section_header(index) + 36
        characteristics = struct.unpack_from("<I", data, header)[0]
        if not characteristics & IMAGE_SCN_MEM_WRITE:
            struct.pack_into("<I", data, header, characteristics | IMAGE_SCN_MEM_WRITE)
            changed.append(name.decode())
    if changed:
        with open(path, "r+b") as f:
            f.write(data)
        return "made %s writable for the delay-import address tables" % ", ".join(changed)
    return "the delay-import address tables are writable already"


def point_load_config(path):
    """Fills in data directory 10 of the image at `path`; returns a report line."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    image = Image(data)
    rva = image.symbol_rva(SYMBOL)
    size = struct.unpack_from("<I", data, image.file_offset(rva, 4))[0]
    if size < SMALLEST_SIZE:
        raise PeError("%s is %d bytes, too small to hold DependentLoadFlags" % (SYMBOL.decode(), size))
    image.file_offset(rva, size)
    current = image.directory(LOAD_CONFIG)
    if current == (rva, size):
        return "load configuration already at RVA 0x%X, %d bytes" % (rva, size)
    if current != (0, 0):
        raise PeError("the load-configuration entry points at RVA 0x%X, %d bytes, not at %s"
                      % (current[0], current[1], SYMBOL.decode()))
    struct.pack_into("<II", data, image.directory_offset(LOAD_CONFIG), rva, size)
    with open(path, "r+b") as f:
        f.write(data)
    return "load configuration pointed at RVA 0x%X, %d bytes" % (rva, size)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("load-config", "delay-imports", "writable-delay-iat"):
        print("usage: pe_image.py load-config|delay-imports|writable-delay-iat IMAGE",
              file=sys.stderr)
        return 2
    command, path = argv[1], argv[2]
    try:
        if command == "load-config":
            print("%s: %s" % (path, point_load_config(path)))
        elif command == "writable-delay-iat":
            print("%s: %s" % (path, make_delay_iat_writable(path)))
        else:
            with open(path, "rb") as f:
                image = Image(f.read())
            for dll, functions in delay_imports(image):
                for function in functions:
                    print(dll, function)
    except (OSError, PeError, struct.error) as error:
        print("pe_image: %s: %s" % (path, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
