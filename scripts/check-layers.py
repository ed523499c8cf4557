#!/usr/bin/env python3
"""Checks that every folder includes only from the folders below it (docs/architecture.md).

Usage: scripts/check-layers.py [ROOT]

Reads the #include "..." lines of ROOT's C++ files. A file belongs to the deepest folder named
in LAYERS; an include may name its own folder, a folder the table allows (with the folders
inside it), or one of the files in SHARED.
Prints each include that breaks the order as FILE:LINE: INCLUDE and exits 1 if there is one.
"""
import pathlib
import re
import sys

CORE = ["machine", "image", "codegen", "preview", "import", "screen", "output", "load", "serial"]
EVERYTHING = CORE + ["app", "cli", "web"]

# What each folder may include besides itself.
LAYERS = {
    "machine": [],
    "image": ["machine"],
    "codegen": ["image", "machine"],
    "import": ["import/decode", "import/tone", "import/render", "image", "machine"],
    "import/decode": ["import/render", "import/tone", "image", "machine"],
    "import/render": ["import/tone", "image", "machine"],
    "import/tone": ["image", "machine"],
    "screen": ["image", "machine"],
    "output": ["image", "machine"],
    "serial": ["image", "machine"],
    "preview": ["image", "codegen", "machine"],
    "load": ["image", "codegen", "import", "screen", "machine"],
    "app": CORE,
    "cli": CORE,
    "web": CORE,
    "tests": EVERYTHING + ["tests"],
    "bench": EVERYTHING + ["tests"],
    "fuzz": EVERYTHING + ["tests"],
}

# Files any folder in the list may include although they stand above it: each includes only
# the standard library and the folders below its users (checked below).
SHARED = {
    # The import's vocabulary (the choices, the picture scaled into a screen, the limits),
    # which every step of the import speaks.
    "import/Choices.h": ["import/decode", "import/tone", "import/render"],
    "import/Import.h": ["import/decode", "import/tone", "import/render"],
    # The sending settings every machine names.
    "serial/SendSettings.h": ["machine"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The deepest folder of the table that holds path, or None."""
    parts = path.split("/")[:-1]
    while parts:
        name = "/".join(parts)
        if name in LAYERS:
            return name
        parts.pop()
    return None


def allowed(source, target, target_file):
    if target == source:
        return True
    if source in SHARED.get(target_file, []):
        return True
    for below in LAYERS[source]:
        # A folder allowed as a whole brings the folders inside it.
        if target == below or target.startswith(below + "/"):
            return True
    return False


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    broken = []
    files = [p for top in LAYERS if "/" not in top for p in (root / top).rglob("*")]
    for path in sorted(files):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        source = folder_of(relative)
        if source is None:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.split("\n"), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target_file = match.group(1)
            target = folder_of(target_file)
            if target is None or allowed(source, target, target_file):
                continue
            broken.append(f"{relative}:{number}: {target_file}")
    # A shared file may itself include only what all of its users may.
    for shared, users in SHARED.items():
        path = root / shared
        if not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
            match = INCLUDE.match(line)
            target_file = match.group(1) if match else ""
            target = folder_of(target_file)
            if target is None or target_file in SHARED:
                continue
            if not all(allowed(user, target, target_file) for user in users):
                broken.append(f"{shared}:{number}: {target_file} (shared with {', '.join(users)})")
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
