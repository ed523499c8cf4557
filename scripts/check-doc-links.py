#!/usr/bin/env python3
"""Checks that every relative link in the README and the documents leads somewhere.

Usage: scripts/check-doc-links.py [ROOT]

Reads ROOT/*.md, ROOT/docs/**/*.md and ROOT/fuzz/*.md. A link to a file must name one that
exists; a link with #anchor must name a heading of its target, spelt as the repository's web
view spells heading anchors. Links with a scheme (https:, mailto:) are not followed. Prints
each broken link as FILE:LINE: LINK: REASON and exits 1 if there is one.
"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`+[^`]*`+")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines outside fenced code blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    # The web view drops markup and punctuation, keeps letters (umlauts too), digits, '-' and
    # '_', and turns spaces into '-'.
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").lower()
    text = "".join(c for c in text if c.isalnum() or c in "-_ ")
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        seen = {}
        found = set()
        for _, line in prose_lines(path.read_text(encoding="utf-8")):
            match = HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def check(root):
    files = sorted(set(root.glob("*.md")) | set(root.glob("docs/**/*.md")) | set(root.glob("fuzz/*.md")))
    broken = []
    for doc in files:
        for number, line in prose_lines(doc.read_text(encoding="utf-8")):
            for match in LINK.finditer(CODE_SPAN.sub("", line)):
                link = match.group(1)
                if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", link):
                    continue
                target, _, anchor = link.partition("#")
                path = (doc.parent / target).resolve() if target else doc.resolve()
                where = f"{doc.relative_to(root)}:{number}: {link}"
                if not path.exists():
                    broken.append(f"{where}: no such file")
                elif anchor and (path.suffix != ".md" or anchor not in anchors(path)):
                    broken.append(f"{where}: no heading with the anchor #{anchor}")
    return files, broken


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    files, broken = check(root)
    if not files:
        sys.exit(f"no documents below {root}")
    for line in broken:
        print(line, file=sys.stderr)
    if broken:
        sys.exit(1)
    print(f"{len(files)} documents, every relative link resolves")


if __name__ == "__main__":
    main()
