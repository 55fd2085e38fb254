#!/usr/bin/env python3
"""Checks the include order of QELMAR_U's rooms and looks for include circles in the driver.

The rooms of driver/dproc/uni and their order are drawn in driver/dproc/uni/README.md, in the
block that follows the line "Rooms, highest first:": one level a line, its number, then the rooms
on it. A file may include headers of its own room and of rooms on lower levels only; two rooms of
one level never include each other.

An include circle is a set of files that reach each other through their "#include" lines. A
header and the source of the same name are taken as one file, so that a source including a
header whose own source includes the first header's again is a circle as well. Circles are
looked for in every folder given with --circles (default: the whole driver).

usage: check_rooms.py [ROOT] [--circles DIR ...] [--self-test]
Exits 1 with one line per fault when a room includes a higher one or a circle is found.
"""
import collections
import os
import re
import sys
import tempfile

LIBRARY = "driver/dproc/uni"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LEVEL = re.compile(r"^\s*(\d+)\s+([a-z_]+(?:\s+[a-z_]+)*)\s*$")


def read_levels(root):
    """Room name -> level, from the README block after "Rooms, highest first:"."""
    levels = {}
    with open(os.path.join(root, LIBRARY, "README.md"), encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.strip() == "Rooms, highest first:")
    for line in lines[start + 1:]:
        if line.strip().startswith("```"):
            if levels:
                break
            continue
        match = LEVEL.match(line)
        if not match:
            if levels:
                break
            continue
        for room in match.group(2).split():
            levels[room] = int(match.group(1))
    return levels


def sources(root, folder):
    for directory, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.relpath(os.path.join(directory, name), root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def check_rooms(root):
    levels = read_levels(root)
    faults = []
    library = os.path.join(root, LIBRARY)
    for room in sorted(os.listdir(library)):
        if os.path.isdir(os.path.join(library, room)) and room not in levels:
            faults.append(f"{LIBRARY}/{room}: a room the README does not place")
    for path in sources(root, LIBRARY):
        room = path[len(LIBRARY) + 1:].split("/")[0]
        if room not in levels:
            continue
        for number, target in includes(root, path):
            other = target.split("/")[0]
            if other == room or other not in levels or not os.path.exists(os.path.join(library, target)):
                continue
            if levels[other] >= levels[room]:
                faults.append(f"{path}:{number}: {room} (level {levels[room]}) includes {target} "
                              f"(level {levels[other]})")
    return faults


class Graph:
    """Files of the given folders, a header and its source as one node, edges by include."""

    def __init__(self, root, folders):
        self.files = [path for folder in folders for path in sources(root, folder)]
        known = set(self.files)
        by_tail = collections.defaultdict(list)
        for path in self.files:
            parts = path.split("/")
            for i in range(len(parts)):
                by_tail["/".join(parts[i:])].append(path)
        self.edges = collections.defaultdict(set)
        for path in self.files:
            for _, target in includes(root, path):
                found = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if found not in known:
                    candidates = by_tail.get(target, [])
                    if not candidates:
                        continue
                    found = max(candidates, key=lambda c: len(os.path.commonprefix([c, path])))
                if self.node(found) != self.node(path):
                    self.edges[self.node(path)].add(self.node(found))

    @staticmethod
    def node(path):
        return path.rsplit(".", 1)[0]

    def circles(self):
        """Strongly connected sets of more than one node (Tarjan), without recursion."""
        index, low, on_stack, stack, found = {}, {}, set(), [], []
        counter = 0
        for start in sorted({self.node(p) for p in self.files}):
            if start in index:
                continue
            work = [(start, iter(sorted(self.edges[start])))]
            index[start] = low[start] = counter
            counter += 1
            stack.append(start)
            on_stack.add(start)
            while work:
                node, children = work[-1]
                child = next(children, None)
                if child is not None:
                    if child not in index:
                        index[child] = low[child] = counter
                        counter += 1
                        stack.append(child)
                        on_stack.add(child)
                        work.append((child, iter(sorted(self.edges[child]))))
                    elif child in on_stack:
                        low[node] = min(low[node], index[child])
                    continue
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    members = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        members.append(member)
                        if member == node:
                            break
                    if len(members) > 1:
                        found.append(sorted(members))
        return sorted(found, key=lambda c: (-len(c), c))


def check_circles(root, folders):
    faults = []
    for circle in Graph(root, folders).circles():
        faults.append(f"include circle of {len(circle)} files: " + " ".join(circle))
    return faults


def self_test():
    """The checker on a small tree: an upward include and a circle are both reported."""
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)

        write(f"{LIBRARY}/README.md", "Rooms, highest first:\n```\n  2  top\n  1  low\n```\n")
        write(f"{LIBRARY}/top/a.h", "#pragma once\n")
        write(f"{LIBRARY}/top/a.cpp", '#include "top/a.h"\n#include "low/b.h"\n')
        write(f"{LIBRARY}/low/b.h", "#pragma once\n")
        write(f"{LIBRARY}/low/b.cpp", '#include "low/b.h"\n')
        assert check_rooms(root) == [] and check_circles(root, ["driver"]) == []
        write(f"{LIBRARY}/low/b.cpp", '#include "low/b.h"\n#include "top/a.h"\n')
        rooms, circles = check_rooms(root), check_circles(root, ["driver"])
        assert len(rooms) == 1 and "low (level 1) includes top/a.h (level 2)" in rooms[0], rooms
        assert len(circles) == 1 and "driver/dproc/uni/low/b driver/dproc/uni/top/a" in circles[0], circles
        write(f"{LIBRARY}/stray/c.h", "#pragma once\n")
        assert any("stray: a room the README does not place" in f for f in check_rooms(root))
    print("check_rooms self-test passed")


def main(argv):
    if "--self-test" in argv:
        self_test()
        return 0
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if argv and not argv[0].startswith("--"):
        root = argv[0]
    folders = argv[argv.index("--circles") + 1:] if "--circles" in argv else ["driver"]
    faults = check_rooms(root) + check_circles(root, folders)
    for fault in faults:
        print(fault)
    levels = read_levels(root)
    print(f"{len(levels)} rooms checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
