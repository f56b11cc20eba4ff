#!/usr/bin/env python3
"""Every include in src points down the README's layout table.

The table lists the folders of src lowest first: a file may include its own folder's headers and
those of folders listed above it, never below. An include that points up, or a folder the table
does not list, fails with the file and the line.
"""
import pathlib
import re
import sys

top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
rows = re.findall(r"^\| (src/[\w/]+) \|", (top / "README.md").read_text(encoding="utf-8"), re.M)
order = [row[len("src/"):] for row in rows]
# "src/pack" heads the pack wing's rows; the folders themselves are its sub-folders.
folders = [f for f in order if not any(o.startswith(f + "/") for o in order)]
rank = {f: i for i, f in enumerate(folders)}


def folder_of(relative):
    """The listed folder a path inside src belongs to, or None."""
    best = None
    for f in folders:
        if relative == f or relative.startswith(f + "/"):
            if best is None or len(f) > len(best):
                best = f
    return best


problems = []
for path in sorted((top / "src").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    relative = path.relative_to(top / "src").as_posix()
    own = folder_of(relative)
    if own is None:
        problems.append(f"src/{relative}: its folder is not in the README's layout table")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not match or "/" not in match.group(1):
            continue  # a header beside the file
        target = folder_of(match.group(1))
        if target is not None and rank[target] > rank[own]:
            problems.append(f"src/{relative}:{number}: {own} includes {match.group(1)}, "
                            f"which lies above it ({target})")

for problem in problems:
    print(problem)
print(f"{len(folders)} folders checked" if not problems else f"{len(problems)} problems")
sys.exit(1 if problems else 0)
