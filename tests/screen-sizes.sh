#!/bin/sh
# The screens' sizes (240 x 32 and 144 x 48 points) are written only in the machines'
# descriptions: every other file of the program takes them from there. Finds them written as
# text or numbers where they plainly mean a screen: "240 x 32", "(144, 48)", "alle 240
# Spalten", width="240", 8 * 240. Numbers that only happen to be equal (32 bits, 48 points of
# a decoder's work) are not the screen's and pass.
# Usage: screen-sizes.sh FOLDER...   Exit 1 with the places found.
set -eu
pattern='\b(240|144) ?(x|×|\*|mal) ?(32|48)\b'
pattern="$pattern"'|\((240|144), ?(32|48)\)'
pattern="$pattern"'|\b(240|144) (Spalten|columns)\b'
pattern="$pattern"'|(width|height)="(240|32|144|48)"'
pattern="$pattern"'|\b[0-9]+ ?\* ?(240|144)\b'
found=$(grep -rnEi "$pattern" --include='*.cpp' --include='*.h' --include='*.js' \
    --include='*.html' --include='*.css' --include='*.in' --include='*.cmake' \
    --include='CMakeLists.txt' "$@" | LC_ALL=C sort || true)
if [ -n "$found" ]; then
    echo "Bildschirmgrößen außerhalb der Beschreibung der Rechner (machine/):" >&2
    echo "$found" >&2
    exit 1
fi
