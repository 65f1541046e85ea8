#!/usr/bin/env python3
"""What binutils does not do for a PE32+ image: three steps after the link, and
a reader of the delay imports.

    pe_image.py delay-directory IMAGE
        Points the delay-import directory at the delay-import descriptors.
    pe_image.py load-config IMAGE
        Points the load-configuration directory at `_load_config_used`.
    pe_image.py writable-delay-iat IMAGE
        Makes the sections holding delay-import address tables writable.
    pe_image.py delay-imports IMAGE
        Lists the delay-loaded DLLs and functions, one "DLL FUNCTION" a line.

delay-directory: dlltool's delay-import libraries give each DLL a descriptor
(an ImgDelayDescr, symbol `__DELAY_IMPORT_DESCRIPTOR_<library>`, in section
.text$2), and GNU ld leaves the optional header's delay-import directory (data
directory 13) empty, so that dumpbin, pefile, llvm-readobj and scanners see no
delay imports. MSVC's linker and LLD point it at a table of the descriptors
ended by a null one, and MinGW's own __HrLoadAllImportsForDll and
__FUnloadDelayLoadedDLL2 walk that table up to the null descriptor. The link
lays the descriptors out side by side (ld sorts .text$* by name) and
cmake/delay_import_end.cpp adds the null one right after them (.text$2z).
This checks that layout, from the COFF symbol table, and fills in the entry;
it must run before the image is stripped. Exits 1, with the reason, when the
image has no descriptors, they are not one table, no null descriptor ends
it, or the entry points elsewhere.

load-config: Windows reads an image's load configuration (among it
DependentLoadFlags, where a DLL's static imports are looked for) through the
optional header's data directory 10. MSVC's linker and LLD point that entry
at the `_load_config_used` symbol; GNU ld (2.40 on Debian 12, 2.44 on Debian
13) keeps the symbol but leaves the entry empty. This fills it in after the
link, from the image's COFF symbol table, so it must run before the image is
stripped. Exits 0 when the entry points at the symbol (filled in now, or
already by the linker); 1, with the reason, when the image has no such
symbol, the entry points elsewhere, or the structure is too small to hold
DependentLoadFlags.

writable-delay-iat: MinGW's delay-load helper writes the address it resolves
into the delay-import address table, which dlltool puts among the ordinary
imports in .idata. GNU ld 2.44 (Debian 13) makes .idata read-only, and the
first call into a delay-loaded DLL then faults. This marks each section that
holds such a table writable, as .idata is under ld 2.40. It reads the tables
from the delay-import directory, so it runs after delay-directory.

delay-imports: reads the delay-import directory, as other readers do, up to
its null descriptor. An image without one lists nothing. Exits 1 when the
image cannot be read or the directory is not a table ended by a null
descriptor.
"""

import struct
import sys

SYMBOL = b"_load_config_used"
LOAD_CONFIG = 10
DELAY_IMPORT = 13
PE32_PLUS = 0x20B
# DependentLoadFlags is the WORD at 0x4E of IMAGE_LOAD_CONFIG_DIRECTORY64.
SMALLEST_SIZE = 0x50
# dlltool names each delay-import library's descriptor so.
DESCRIPTOR_PREFIX = b"__DELAY_IMPORT_DESCRIPTOR_"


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

    def external_symbols(self):
        """(name, RVA) of every external symbol of the COFF symbol table."""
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
            if storage == 2 and 0 < section <= len(self.sections):
                yield name, self.sections[section - 1][1] + value
            i += 1 + aux

    def symbol_rva(self, wanted):
        """The RVA of the external symbol `wanted`."""
        for name, rva in self.external_symbols():
            if name == wanted:
                return rva
        raise PeError("the image has no external symbol %s" % wanted.decode())


def set_directory(path, image, index, what, rva, size):
    """Points data directory `index` of the image read from `path` at
    (rva, size), unless the linker did; returns a report line."""
    current = image.directory(index)
    if current == (rva, size):
        return "%s already at RVA 0x%X, %d bytes" % (what, rva, size)
    if current != (0, 0):
        raise PeError("the %s entry points at RVA 0x%X, %d bytes, not at RVA 0x%X, %d bytes"
                      % (what, current[0], current[1], rva, size))
    struct.pack_into("<II", image.data, image.directory_offset(index), rva, size)
    write_image(path, image)
    return "%s pointed at RVA 0x%X, %d bytes" % (what, rva, size)


def pe_checksum(data, field):
    """The PE CheckSum of `data`, as Windows' CheckSumMappedFile works it out:
    the image's 16-bit words added with the carries folded back in, the
    CheckSum field itself counted as zero, then the file's length added."""
    total = 0
    padded = bytes(data) + b"\0" * (len(data) % 2)
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    total -= sum(struct.unpack_from("<2H", data, field))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def write_image(path, image):
    """Writes the image back with its CheckSum worked out afresh: strip sets it
    from the bytes it wrote, and a step after it changes them."""
    field = image.optional + 64
    struct.pack_into("<I", image.data, field, pe_checksum(image.data, field))
    with open(path, "r+b") as f:
        f.write(image.data)


def read_image(path):
    with open(path, "rb") as f:
        return Image(bytearray(f.read()))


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


def delay_descriptor(image, rva):
    """(dll, functions, address table RVA) of the descriptor at `rva`, or None
    for a null descriptor."""
    fields = DELAY_DESCRIPTOR.unpack_from(image.data, image.file_offset(rva, DELAY_DESCRIPTOR.size))
    if not any(fields):
        return None
    if fields[0] != 1 or 0 in fields[1:5]:
        raise PeError("the delay descriptor at RVA 0x%X is not one of RVAs" % rva)
    if not image.holds_rva(fields[2], 8):
        raise PeError("the delay descriptor at RVA 0x%X has its module handle outside the image" % rva)
    image.file_offset(fields[3], 8)
    try:
        dll = c_string(image, fields[1])
    except UnicodeDecodeError:
        raise PeError("the delay descriptor at RVA 0x%X names no DLL" % rva)
    return dll, delay_functions(image, fields[4]), fields[3]


def delay_descriptors(image):
    """[(dll, functions, address table RVA)] of the delay-import directory."""
    start, size = image.directory(DELAY_IMPORT)
    if (start, size) == (0, 0):
        return []
    found = []
    for rva in range(start, start + size - DELAY_DESCRIPTOR.size + 1, DELAY_DESCRIPTOR.size):
        descriptor = delay_descriptor(image, rva)
        if descriptor is None:
            return found
        found.append(descriptor)
    raise PeError("no null descriptor ends the delay-import directory (RVA 0x%X, %d bytes)"
                  % (start, size))


def delay_imports(image):
    """[(dll, [function, ...])] of the delay-import directory."""
    return [(dll, functions) for dll, functions, _ in delay_descriptors(image)]


def point_delay_directory(path):
    """Fills in data directory 13 of the image at `path`; returns a report line."""
    image = read_image(path)
    starts = sorted(rva for name, rva in image.external_symbols()
                    if name.startswith(DESCRIPTOR_PREFIX))
    if not starts:
        raise PeError("the image has no delay-import descriptors (%s*)" % DESCRIPTOR_PREFIX.decode())
    first = starts[0]
    for i, rva in enumerate(starts):
        if rva != first + DELAY_DESCRIPTOR.size * i:
            raise PeError("the delay-import descriptors are not one table: RVA 0x%X, then 0x%X"
                          % (starts[i - 1], rva))
        delay_descriptor(image, rva)
    end = first + DELAY_DESCRIPTOR.size * len(starts)
    terminator = image.file_offset(end, DELAY_DESCRIPTOR.size)
    if any(image.data[terminator:terminator + DELAY_DESCRIPTOR.size]):
        raise PeError("no null descriptor after the last of the %d delay-import descriptors (at RVA 0x%X)"
                      % (len(starts), end))
    return set_directory(path, image, DELAY_IMPORT, "delay-import directory",
                         first, end + DELAY_DESCRIPTOR.size - first)


IMAGE_SCN_MEM_WRITE = 0x80000000


def make_delay_iat_writable(path):
    """Marks the sections of the image's delay-import address tables writable."""
    image = read_image(path)
    data = image.data
    tables = [iat for _, _, iat in delay_descriptors(image)]
    if not tables:
        raise PeError("the image's delay-import directory is empty")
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
        write_image(path, image)
        return "made %s writable for the delay-import address tables" % ", ".join(changed)
    return "the delay-import address tables are writable already"


def point_load_config(path):
    """Fills in data directory 10 of the image at `path`; returns a report line."""
    image = read_image(path)
    rva = image.symbol_rva(SYMBOL)
    size = struct.unpack_from("<I", image.data, image.file_offset(rva, 4))[0]
    if size < SMALLEST_SIZE:
        raise PeError("%s is %d bytes, too small to hold DependentLoadFlags" % (SYMBOL.decode(), size))
    image.file_offset(rva, size)
    return set_directory(path, image, LOAD_CONFIG, "load configuration", rva, size)


def list_delay_imports(path):
    """One "DLL FUNCTION" line for every delay import of the image at `path`."""
    return "\n".join("%s %s" % (dll, function)
                     for dll, functions in delay_imports(read_image(path))
                     for function in functions)


STEPS = {
    "delay-directory": point_delay_directory,
    "load-config": point_load_config,
    "writable-delay-iat": make_delay_iat_writable,
}


def main(argv):
    if len(argv) != 3 or argv[1] not in list(STEPS) + ["delay-imports"]:
        print("usage: pe_image.py %s IMAGE" % "|".join(list(STEPS) + ["delay-imports"]),
              file=sys.stderr)
        return 2
    command, path = argv[1], argv[2]
    try:
        if command in STEPS:
            print("%s: %s" % (path, STEPS[command](path)))
        else:
            listing = list_delay_imports(path)
            if listing:
                print(listing)
    except (OSError, PeError, struct.error) as error:
        print("pe_image: %s: %s" % (path, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
