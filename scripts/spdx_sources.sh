#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source files of the tree that lack KORU's licence identifier, one a
# line as "PATH<TAB>LINE" (PATH relative to ROOT, LINE the comment line it
# needs): scripts/spdx_sources.sh ROOT
# Shared by the check (tests/licence/spdx_test.sh) and the fix
# (scripts/add_spdx.sh), so both agree on what a source file is and where its
# line stands.
#
# Source files are the files of the tree that git knows or would add (the
# build folders stay out), by kind, each with its comment style:
#   cxx    C and C++ sources and headers (.c .cc .cpp .h .hpp)     // ...
#   hash   CMakeLists.txt, *.cmake, Makefile, shell (*.sh) and Python (*.py)
#          scripts, and any other file whose first line is a shebang  # ...
#   roff   manual pages (*.1 to *.8)                                  .\" ...
#   block  linker version scripts (*.map)                             /* ... */
# Everything else is data or prose and carries no line: patchbanks and other
# fixtures, the help, Markdown, XML, SVG, JSON, desktop entries, units, INI
# files and the licence text itself.
#
# The line is the file's first, or its second when the first is a shebang
# ("#!"), which must stay first.
set -euo pipefail
root=${1:?usage: scripts/spdx_sources.sh ROOT}
cd "$root"
readonly tag='SPDX-License-Identifier: GPL-3.0-or-later'

# The comment line of a style.
spdx_line() {
  case $1 in
    cxx) printf '// %s\n' "$tag" ;;
    hash) printf '# %s\n' "$tag" ;;
    roff) printf '.\\" %s\n' "$tag" ;;
    block) printf '/* %s */\n' "$tag" ;;
  esac
}

# The style of a file, or nothing when it is no source file.
style_of() {
  case ${1##*/} in
    *.c | *.cc | *.cpp | *.h | *.hpp) echo cxx; return ;;
    CMakeLists.txt | *.cmake | Makefile | *.sh | *.py) echo hash; return ;;
    *.[1-8]) echo roff; return ;;
    *.map) echo block; return ;;
  esac
  if [ -f "$1" ] && [ "$(head -c 2 "$1")" = '#!' ]; then echo hash; fi
}

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -path ./dist -prune -o -type f -print \
      | sed 's|^\./||'
  fi
}

list_files | LC_ALL=C sort | while IFS= read -r file; do
  [ -f "$file" ] || continue  # deleted in the work tree
  style=$(style_of "$file")
  [ -n "$style" ] || continue
  expected=$(spdx_line "$style")
  first=$(head -n 1 "$file")
  if [ "${first:0:2}" = '#!' ]; then
    line=$(sed -n 2p "$file")
  else
    line=$first
  fi
  [ "$line" = "$expected" ] || printf '%s\t%s\n' "$file" "$expected"
done
