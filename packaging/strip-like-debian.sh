#!/bin/sh
# Strips a program for the package the way Debian's own packages are: the
# debugging symbols and the compiler's notes only make it bigger.
exec strip --remove-section=.comment --remove-section=.note "$@"
