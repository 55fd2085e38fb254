"""Reading of data/fonts/cp932_glyphs.txt: lines "UNIT HANDLE" in hex, '#' starts a comment."""


def read_glyphs(path):
    glyphs = []
    with open(path) as source:
        for number, line in enumerate(source, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 2:
                raise SystemExit(f"{path}:{number}: expected a unit and a handle")
            unit, handle = int(fields[0], 16), int(fields[1], 16)
            if glyphs and unit <= glyphs[-1][0]:
                raise SystemExit(f"{path}:{number}: units must ascend")
            glyphs.append((unit, handle))
    return glyphs


def runs_of(glyphs):
    """Runs of consecutive units: (first unit, [handles])."""
    runs = []
    for unit, handle in glyphs:
        if runs and unit == runs[-1][0] + len(runs[-1][1]):
            runs[-1][1].append(handle)
        else:
            runs.append((unit, [handle]))
    return runs
