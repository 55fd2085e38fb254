#!/usr/bin/env python3
"""Checks the imports between the subject folders of the rendering core (driver/drender/um).

Each folder may include headers of the folders listed for it below and of none above it, so
that no two subjects import one another. A header named alone ("render_job.h") counts as the
folder that holds it. Prints every include that breaks the order and exits 1 when there is one.
"""
import os
import re
import sys

# A folder and the folders it may use, lowest first.
ALLOWED = {
    'pclxl': set(),
    'draw': {'pclxl'},
    'text': {'pclxl'},
    'core': {'pclxl', 'text'},
    'place': {'core', 'pclxl', 'text'},
    'pjl': {'core', 'place', 'pclxl', 'text'},
    'paint': {'core', 'draw', 'pclxl', 'text'},
    'job': {'core', 'place', 'pjl', 'paint', 'draw', 'pclxl', 'text'},
    'escape': {'core', 'place', 'pjl', 'paint', 'job', 'draw', 'pclxl', 'text'},
    'entry': {'core', 'place', 'pjl', 'paint', 'job', 'escape', 'draw', 'pclxl', 'text'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(?:([a-z]+)/)?([A-Za-z0-9_]+\.h)"', re.MULTILINE)


def main(root):
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    unknown = [d for d in folders if d not in ALLOWED]
    if unknown:
        print('folders without a place in the order: ' + ', '.join(unknown))
        return 1
    home = {}
    for folder in folders:
        for name in os.listdir(os.path.join(root, folder)):
            home.setdefault(name, folder)
    faults = []
    for folder in folders:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith(('.h', '.cpp')):
                continue
            with open(os.path.join(root, folder, name), encoding='utf-8') as source:
                text = source.read()
            for match in INCLUDE.finditer(text):
                target = match.group(1) or home.get(match.group(2))
                if target is None or target not in ALLOWED or target == folder:
                    continue
                if target not in ALLOWED[folder]:
                    faults.append('%s/%s includes %s/%s' % (folder, name, target, match.group(2)))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
