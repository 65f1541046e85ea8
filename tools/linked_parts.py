#!/usr/bin/env python3
"""Whether the notices cover all the code of others that the exe links.

    linked_parts.py MAP PARTS NOTICES --own DIR...

MAP is GNU ld's map of the link (-Map), which names every archive member and
object file the link took. PARTS (legal/linked-parts.txt) says, for what the
map names, which parts of NOTICES (legal/THIRD-PARTY-NOTICES.txt, each part
beginning with its name in brackets) give its terms. Files that the build
names by a relative path, or that lie in one of the DIRs (the source and
build folders), are Quendril's own.

Exits 1, naming each, when the map names an archive member or object file
of others that no line of PARTS covers, or PARTS names a part that NOTICES
does not have. The notices text itself is reviewed by hand, never written
here: a new library or toolchain stops the build until a person has read
its terms and added them.
"""

import argparse
import fnmatch
import ntpath
import os
import re
import sys

MEMBER = re.compile(r"^(?P<archive>\S.*?\.a)\((?P<member>[^()]+)\)(?:\s.*)?$")
LOAD = re.compile(r"^LOAD (?P<path>.+)$")
HEADING = re.compile(r"^\[(?P<name>[a-z0-9-]+)\] ", re.MULTILINE)


def linked(map_text):
    """(path, member) of each archive member the link took, and (path, None)
    of each object file it loaded as it is."""
    taken = set()
    in_members = False
    for line in map_text.splitlines():
        if line.startswith("Archive member included"):
            in_members = True
            continue
        if in_members and line and not line[0].isspace():
            match = MEMBER.match(line)
            if match:
                taken.add((match["archive"], match["member"]))
                continue
            in_members = False
        match = LOAD.match(line)
        # Archives are read member by member, above; "LOAD linker stubs" is ld's own.
        if match and not match["path"].endswith(".a") and os.path.splitext(match["path"])[1]:
            taken.add((match["path"], None))
    if not any(member for _, member in taken):
        raise SystemExit("the map names no archive member: is it GNU ld's -Map output?")
    return sorted(taken, key=lambda item: (item[0], item[1] or ""))


# An absolute path: from the root (/usr/lib/..., \\server\...) or a drive
# (C:/msys64/..., as a build on Windows names files). ntpath.isabs does not
# serve: from Python 3.13 on it takes "/usr/lib/..." for a relative path.
ABSOLUTE = re.compile(r"^(?:[/\\]|[A-Za-z]:[/\\])")


def is_own(path, own_dirs):
    """Whether PATH is the project's: relative, as the build names its own
    objects and libraries (the compiler names the system's by absolute
    paths), or in one of OWN_DIRS."""
    if not ABSOLUTE.match(path):
        return True
    if os.path.isabs(path):
        path = os.path.realpath(path)
    path = normal(path)
    return any(path == d or path.startswith(d + "/") for d in map(normal, own_dirs))


def normal(path):
    return path.replace("\\", "/").rstrip("/")


def read_parts(text):
    """[(pattern, [part names])] in the order the lines come."""
    parts = []
    for number, line in enumerate(text.splitlines(), 1):
        fields = line.split("#", 1)[0].split()
        if not fields:
            continue
        if len(fields) < 2:
            raise SystemExit(f"line {number} of the parts list names no part: {line}")
        parts.append((fields[0], fields[1:]))
    return parts


def name(path, member):
    base = ntpath.basename(path)
    return f"{base}({member})" if member else base


def covering(parts, path, member):
    for pattern, names in parts:
        if fnmatch.fnmatchcase(name(path, member), pattern):
            return names
    return None


def problems(map_text, parts_text, notices_text, own_dirs, files=("the parts list", "the notices")):
    """What is wrong, each as a sentence; FILES say what the parts list and
    the notices are called in them."""
    parts_name, notices_name = files
    parts = read_parts(parts_text)
    headings = set(HEADING.findall(notices_text))
    found = [f"{parts_name} names the part [{n}], which {notices_name} does not have"
             for n in sorted({n for _, names in parts for n in names} - headings)]
    uncovered = [f"{path}({member})" if member else path
                 for path, member in linked(map_text)
                 if not is_own(path, own_dirs) and covering(parts, path, member) is None]
    if uncovered:
        found.append(f"the exe links code of others that no line of {parts_name} covers "
                     f"(read its licence, add its terms to {notices_name} and a line for it to "
                     f"{parts_name}):\n  " + "\n  ".join(uncovered))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("map")
    parser.add_argument("parts")
    parser.add_argument("notices")
    parser.add_argument("--own", nargs="+", default=[])
    args = parser.parse_args(argv)
    texts = []
    for path in (args.map, args.parts, args.notices):
        with open(path, encoding="utf-8") as f:
            texts.append(f.read())
    own_dirs = [os.path.realpath(d) if os.path.isabs(d) else d for d in args.own]
    found = problems(*texts, own_dirs, (args.parts, args.notices))
    for line in found:
        print(f"{args.map}: {line}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
