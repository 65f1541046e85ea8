#!/usr/bin/env python3
"""The notices that the code linked into quendril.exe asks to travel with it.

    notices.py make  --map MAP --own DIR... --objdump OBJDUMP [--ar AR] --out FILE [--depfile DEP]
    notices.py check --map MAP --own DIR... --objdump OBJDUMP [--ar AR] --notices FILE

OBJDUMP and AR are the target's binutils (AR defaults to the ar beside
OBJDUMP, of the same prefix).

The exe is linked statically, so it carries code of MinGW-w64 (its C runtime
start-up, parts of libmingwex, winpthreads) and of GCC (libstdc++, libgcc).
What it carries is read from the link itself: GNU ld's map (-Map) names every
archive member and object file the link took. Each file outside the
project's own folders (--own) is looked up with dpkg-query in the Debian
package it came with, and that package's copyright file says its terms:

  - a machine-readable copyright file (Debian's copyright format 1.0) gives
    terms by source path: a member's source path is read from its own
    debugging information (the compilation unit's name), and the paragraph
    whose Files patterns match it last is the one that applies; a member that
    names no source (an import stub, say) falls under the paragraphs that
    match every path ("Files: *");
  - GCC's copyright file is prose: the runtime libraries it lists under the
    GCC Runtime Library Exception are covered by its copyright statement, the
    list and the Exception's text.

A linked file that no package owns, a package whose copyright file is of
neither kind, a GCC library the list does not name or a licence whose text
the file does not hold stops the tool: nothing is shipped without its terms.

`make` writes the notices (and a depfile of everything it read); `check`
works them out again from the map and fails, naming each, when a notice is
missing from FILE (compared with runs of white space made one space).
"""

import argparse
import fnmatch
import os
import posixpath
import re
import subprocess
import sys
import tempfile

# ---- The link's map ----

MEMBER = re.compile(r"^(?P<archive>\S.*?\.a)\((?P<member>[^()]+)\)(?:\s.*)?$")
LOAD = re.compile(r"^LOAD (?P<path>.+)$")


def linked_files(map_text):
    """What the link took: a sorted list of (path, member), member None for
    an object file loaded as it is."""
    taken = set()
    in_members = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members:
            if line and not line[0].isspace():
                match = MEMBER.match(line)
                if match:
                    taken.add((match["archive"], match["member"]))
                else:
                    in_members = False
            continue
        match = LOAD.match(line)
        if match and not match["path"].endswith(".a") and os.path.splitext(match["path"])[1]:
            taken.add((match["path"], None))
    if not any(member for _, member in taken):
        raise SystemExit("the map names no archive member: is it GNU ld's -Map output?")
    return sorted(taken, key=lambda item: (item[0], item[1] or ""))


def is_own(path, own_dirs):
    """Whether PATH is the project's: in one of OWN_DIRS, or relative, as the
    build names its own objects and libraries (relative to the folder the link
    ran in), where the compiler names the system's by absolute paths."""
    if not os.path.isabs(path):
        return True
    real = os.path.realpath(path)
    return any(real == d or real.startswith(d + os.sep) for d in own_dirs)


# ---- Debian's packages ----

def owning_packages(paths):
    """{real path: package} for each of PATHS, by dpkg-query -S."""
    owners = {}
    for path in sorted(set(paths)):
        result = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            packages, _, owned = line.partition(": ")
            if owned == path and not line.startswith("diversion"):
                owners[path] = packages.split(",")[0].strip().split(":")[0]
                break
        else:
            raise SystemExit(f"{path}, which the exe links, belongs to no Debian package: its terms are unknown")
    return owners


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                          capture_output=True, text=True, check=True).stdout.strip()


def copyright_path(package):
    return f"/usr/share/doc/{package}/copyright"


# ---- Debian's machine-readable copyright format ----

def paragraphs(text):
    """The file's paragraphs, each a dict of field: value (continuation lines
    kept as lines)."""
    result = []
    for block in re.split(r"\n[ \t]*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name].append(line)
            elif ":" in line:
                name, _, value = line.partition(":")
                name = name.strip().lower()
                fields[name] = [value.strip()]
        if fields:
            result.append(fields)
    return result


def field_text(lines):
    """A field's continuation lines as text: a line " ." is an empty line."""
    body = []
    for line in lines[1:]:
        line = line[1:] if line[:1] in (" ", "\t") else line
        body.append("" if line.strip() == "." else line.rstrip())
    return "\n".join(body)


def is_machine_readable(text):
    return re.match(r"Format:\s*https?://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/?", text) is not None


def licence_names(expression):
    """The licence names of a License field's first line ("A and B")."""
    return [name for name in re.split(r"\s+(?:and|or)\s+", expression.strip()) if name]


def source_path(name, tops):
    """NAME (a compilation unit's) as a path relative to the source tree the
    copyright file describes, given that tree's top folders TOPS."""
    path = posixpath.normpath(name.replace("\\", "/"))
    parts = path.split("/")
    for i, part in enumerate(parts):
        if part in tops:
            return "/".join(parts[i:])
    raise SystemExit(f"cannot place the source {name} in the copyright file's tree ({', '.join(sorted(tops))})")


class MachineReadable:
    """A copyright file in Debian's format: Files paragraphs, and License
    paragraphs that give the text of a licence the others name."""

    def __init__(self, text, where):
        self.where = where
        every = paragraphs(text)
        self.files = [p for p in every if "files" in p]
        self.texts = {}
        for p in every:
            if "license" in p and "files" not in p and "format" not in p:
                self.texts[p["license"][0]] = field_text(p["license"])
        self.tops = set()
        for p in self.files:
            for pattern in self.patterns(p):
                top = pattern.split("/")[0]
                if top and not any(c in top for c in "*?"):
                    self.tops.add(top)

    @staticmethod
    def patterns(paragraph):
        return " ".join(paragraph["files"]).split()

    def paragraph_for(self, path):
        """The index of the Files paragraph that applies to PATH: the last
        that matches. None for no path matches only what matches every path."""
        chosen = None
        for i, p in enumerate(self.files):
            for pattern in self.patterns(p):
                if fnmatch.fnmatchcase(path or "", pattern) and (path is not None or pattern == "*"):
                    chosen = i
        if chosen is None:
            raise SystemExit(f"{self.where} has no paragraph for {path or 'code that names no source'}")
        return chosen

    def licence(self, paragraph):
        """[(name, text)] of a Files paragraph's licence(s)."""
        first, inline = paragraph["license"][0], field_text(paragraph["license"])
        names = licence_names(first)
        if inline and len(names) == 1:
            return [(first, inline)]
        result = []
        for name in names:
            if name not in self.texts or not self.texts[name].strip():
                raise SystemExit(f"{self.where} gives no text of the licence {name}")
            result.append((name, self.texts[name]))
        return result


# ---- GCC's copyright file ----

# Which part of GCC each of its libraries and start-up files is, as GCC's
# copyright file names them in its list of runtime libraries.
GCC_PARTS = {
    "libstdc++.a": "libstdc++-v3",
    "libsupc++.a": "libstdc++-v3",
    "libgcc.a": "libgcc",
    "libssp.a": "libssp",
    "libssp_nonshared.a": "libssp",
    "libgcc_eh.a": "libgcc",
    "crtbegin.o": "libgcc",
    "crtend.o": "libgcc",
    "crtfastmath.o": "libgcc",
}


def gcc_paragraphs(text, start, where, count=1):
    """COUNT paragraphs of TEXT from the one that starts with START."""
    match = re.search(r"^" + re.escape(start) + r"(?:.*?\n[ \t]*\n){%d}" % count, text, re.M | re.S)
    if not match:
        raise SystemExit(f"{where} has no paragraph starting \"{start}\"")
    return match.group(0).rstrip()


def gcc_notices(text, parts, where):
    """[(title, text)] of what GCC's copyright file says of PARTS."""
    copyright_ = gcc_paragraphs(text, "GCC is Copyright", where)
    licence = gcc_paragraphs(text, "GCC is free software", where)
    # Its opening sentence, then the list.
    listing = gcc_paragraphs(text, "The following runtime libraries are licensed", where, 2)
    listed = set(re.findall(r"^\s*-\s*(\S+)", listing, re.M))
    for part in sorted(parts):
        if part not in listed:
            raise SystemExit(f"{where} does not list {part} under the GCC Runtime Library Exception")
    start = text.find("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.find("2. No Weakening of GCC Copyleft.", start)
    if start < 0 or end < 0:
        raise SystemExit(f"{where} does not hold the GCC Runtime Library Exception's text")
    end = text.find("\n\n", text.find("\n\n", end) + 2)
    exception = text[start:end].rstrip()
    return [("Copyright", copyright_), ("License", licence), ("The runtime libraries", listing),
            ("GCC Runtime Library Exception", exception)]


# ---- The compilation units of what was linked ----

UNIT_NAME = re.compile(r"DW_AT_name\s*:\s*(?:\([^)]*\):\s*)?(?P<name>.*\S)")
FILE_HEADER = re.compile(r"^(?P<file>\S.*?):\s+file format ")


def dwarf_units(objects, objdump, cwd):
    """{object: [names of its compilation units]}, from each one's DWARF."""
    names = {name: [] for name in objects}
    dump = subprocess.run([objdump, "--dwarf=info", "--dwarf-depth=1", *objects],
                          cwd=cwd, capture_output=True, text=True, check=True).stdout
    current, in_unit = None, False
    for line in dump.splitlines():
        header = FILE_HEADER.match(line)
        if header:
            current, in_unit = header["file"], False
        elif "DW_TAG_compile_unit" in line:
            in_unit = True
        elif in_unit and current in names:
            name = UNIT_NAME.search(line)
            if name:
                names[current].append(name["name"])
                in_unit = False
    return names


def unit_names(path, members, objdump, ar):
    """{member: [its compilation units' names]} of an archive's MEMBERS, or
    {None: [...]} of an object file (MEMBERS [None])."""
    if members == [None]:
        return {None: dwarf_units([path], objdump, None)[path]}
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([ar, "x", path, *members], cwd=scratch, check=True)
        return dwarf_units(members, objdump, scratch)


# ---- The notices ----

class Notice:
    """One copyright file's notices: a heading and (title, text) pieces, each
    of which the shipped notices must hold."""

    def __init__(self, heading, pieces):
        self.heading, self.pieces = heading, pieces

    def render(self):
        out = [self.heading, "=" * len(self.heading), ""]
        for title, text in self.pieces:
            out += [f"{title}:", "", text.strip("\n"), ""]
        return "\n".join(out)


def linked_names(files):
    """FILES [(path, member)] as lines "archive.a(member)" or "object.o"."""
    return "\n".join(sorted(os.path.basename(path) + (f"({member})" if member else "")
                            for path, member in files))


def machine_readable_notice(heading, where, text, files, objdump, ar):
    """The notice of the Files paragraphs that apply to FILES [(path, member)]."""
    doc = MachineReadable(text, where)
    covered = {}  # paragraph index -> the linked sources it covers
    nameless = {}  # paragraph index -> {archive or object: count}
    by_path = {}
    for path, member in files:
        by_path.setdefault(path, []).append(member)
    for path, members in sorted(by_path.items(), key=lambda item: item[0]):
        for member, units in sorted(unit_names(path, members, objdump, ar).items(),
                                    key=lambda item: item[0] or ""):
            if not units:
                counts = nameless.setdefault(doc.paragraph_for(None), {})
                counts[os.path.basename(path)] = counts.get(os.path.basename(path), 0) + 1
            for unit in units:
                source = source_path(unit, doc.tops)
                covered.setdefault(doc.paragraph_for(source), set()).add(source)
    pieces = []
    for index in sorted(set(covered) | set(nameless)):
        paragraph = doc.files[index]
        sources = sorted(covered.get(index, ()))
        lines = list(sources)
        for name, count in sorted(nameless.get(index, {}).items()):
            lines.append(f"{name}: {count} {'member' if count == 1 else 'members'} naming no source"
                         if name.endswith(".a") else f"{name}, which names no source")
        patterns = [p for p in doc.patterns(paragraph)
                    if any(fnmatch.fnmatchcase(s, p) for s in sources) or (p == "*" and index in nameless)]
        pieces.append((f"Linked into the exe, under \"Files: {' '.join(patterns)}\"", "\n".join(lines)))
        pieces.append(("Copyright", "\n".join(line.strip() for line in paragraph.get("copyright", [""])
                                              if line.strip())))
        for name, licence in doc.licence(paragraph):
            pieces.append((f"License ({name})", licence))
    return Notice(heading, pieces)


def gcc_notice(heading, where, text, files):
    parts = set()
    for path, _ in files:
        name = os.path.basename(path)
        if name not in GCC_PARTS:
            raise SystemExit(f"{where}: no known terms for {name}, which the exe links")
        parts.add(GCC_PARTS[name])
    return Notice(heading, [("Linked into the exe", linked_names(files))] + gcc_notices(text, parts, where))


def notices(map_path, own_dirs, objdump, ar):
    """(the notices, one a copyright file, the files they were read from)."""
    with open(map_path, encoding="utf-8", errors="replace") as f:
        taken = linked_files(f.read())
    own = [os.path.realpath(d) for d in own_dirs]
    theirs = sorted({(os.path.realpath(path), member) for path, member in taken if not is_own(path, own)},
                    key=lambda item: (item[0], item[1] or ""))
    owners = owning_packages(path for path, _ in theirs)
    # Packages built from one source share one copyright file (GCC's C and
    # C++ compilers): one notice for them all.
    by_copyright = {}
    for path, member in theirs:
        where = os.path.realpath(copyright_path(owners[path]))
        packages, files = by_copyright.setdefault(where, (set(), []))
        packages.add(owners[path])
        files.append((path, member))
    result, read = [], {map_path}
    for where, (packages, files) in sorted(by_copyright.items()):
        with open(where, encoding="utf-8") as f:
            text = f.read()
        read.add(where)
        read.update(path for path, _ in files)
        heading = ", ".join(f"{p} {package_version(p)}" for p in sorted(packages))
        if is_machine_readable(text):
            result.append(machine_readable_notice(heading, where, text, files, objdump, ar))
        elif "GCC RUNTIME LIBRARY EXCEPTION" in text:
            result.append(gcc_notice(heading, where, text, files))
        else:
            raise SystemExit(f"{where} is neither in Debian's copyright format nor GCC's: its terms cannot be read")
    return result, sorted(read)


INTRODUCTION = """\
Notices of the code of others in quendril.exe
=============================================

quendril.exe is Quendril's own code (LICENSE.txt) linked statically with the
run-time code of MinGW-w64 and GCC below. What is below is what the link
took, as its map names it, with the terms of each part as Debian's package
of it states them (/usr/share/doc/PACKAGE/copyright), reproduced as the
terms ask.

"""


def render(found):
    return INTRODUCTION + "\n".join(n.render() for n in found)


def squeeze(text):
    return " ".join(text.split())


def missing_pieces(found, shipped):
    """The (heading, title) of each piece of FOUND that SHIPPED lacks."""
    held = squeeze(shipped)
    return [(n.heading, title) for n in found for title, text in n.pieces
            if squeeze(text) not in held]


def depfile_path(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#").replace("$", "$$")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["make", "check"])
    parser.add_argument("--map", required=True)
    parser.add_argument("--own", nargs="+", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--ar")
    parser.add_argument("--out")
    parser.add_argument("--depfile")
    parser.add_argument("--notices")
    args = parser.parse_args(argv[1:])
    if not args.ar:
        head, _, tail = args.objdump.rpartition("objdump")
        args.ar = head + "ar" + tail
    found, read = notices(args.map, args.own, args.objdump, args.ar)
    if args.command == "make":
        if not args.out:
            parser.error("make needs --out")
        with open(args.out, "w", encoding="utf-8", newline="\n") as f:
            f.write(render(found))
        if args.depfile:
            with open(args.depfile, "w", encoding="utf-8") as f:
                f.write(depfile_path(args.out) + ": " + " ".join(depfile_path(p) for p in read) + "\n")
        return 0
    if not args.notices:
        parser.error("check needs --notices")
    with open(args.notices, encoding="utf-8", errors="replace") as f:
        missing = missing_pieces(found, f.read())
    for heading, title in missing:
        print(f"{args.notices}: lacks the notice of {heading}: {title}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
