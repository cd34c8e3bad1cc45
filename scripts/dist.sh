#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Assembles the installation medium from a build: scripts/dist.sh BUILD [FOLDER]
# The medium is the folder dist/ at the top of the tree unless FOLDER is given.
# It holds install, koru and the libraries koru loads from the build tree,
# uninstall, the help as KORU.HLP, the starter bank KORU.PBK, README.ASC,
# KORU.INI and the icon koru.svg. The programs and libraries are stripped.
# KORU.PBK, KORU.HLP and koru are stored SZDD-compressed; install expands
# them as it copies.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/dist.sh BUILD [FOLDER]}" && pwd)
medium=${2:-$top/dist}
bin=$build/bin
bank_size=174080
compressed=(KORU.PBK KORU.HLP koru)

fail() { echo "dist: $*" >&2; exit 1; }
for tool in "$bin/install" "$bin/uninstall" "$bin/make_initial_bank"; do
  [ -x "$tool" ] || fail "$tool is missing; build first (make build)"
done
for tool in mscompress msexpand strip; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run make deps"
done

rm -rf "$medium"
mkdir -p "$medium"
cp "$bin/install" "$medium/install"
copied_by_installer() { grep -q "{\"$1\"," "$top/install/copy_table.h"; }
copied_by_installer uninstall || fail "install does not copy uninstall; add it to install/copy_table.h"
cp "$bin/uninstall" "$medium/uninstall"

copy_library() {
  copied_by_installer "$1" || fail "koru needs $1, which install does not copy; add it to install/copy_table.h"
  cp "$bin/$1" "$medium/$1"
}

for library in liblivefilter.so libkoruplatform.so libkorufiles.so; do
  if [ -e "$bin/$library" ]; then copy_library "$library"; fi
done

if [ -x "$bin/koru" ]; then
  cp "$bin/koru" "$medium/koru"
  readelf -d "$bin/koru" | grep -Eq 'R(UN)?PATH.*\$ORIGIN' \
    || fail "koru does not look for its libraries in its own folder (\$ORIGIN)"
  # Every library ldd finds in the build tree goes onto the medium.
  while read -r name path; do
    [ "$path" = "not" ] && fail "koru needs $name, which is not found"
    case $path in
      "$build"/*) [ -e "$medium/$name" ] || copy_library "$name" ;;
    esac
  done < <(ldd "$bin/koru" | awk '/=>/ { print $1, $3 }')
else
  echo "dist: koru is not built yet; the medium has no program" >&2
fi

if [ -f "$top/app/help/koru.html" ]; then
  cp "$top/app/help/koru.html" "$medium/KORU.HLP"
else
  cat > "$medium/KORU.HLP" <<'HTML'
<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>KORU - Owner manual</title></head>
<body>
<h1>KORU - Owner manual</h1>
<p>The help is missing from this installation medium. README.ASC in the
program directory tells how to install and start KORU.</p>
</body>
</html>
HTML
fi

"$bin/make_initial_bank" "$medium/KORU.PBK"
[ "$(stat -c %s "$medium/KORU.PBK")" -eq "$bank_size" ] || fail "KORU.PBK is not $bank_size bytes"

cp "$top/install/medium/README.ASC" "$top/install/medium/KORU.INI" "$top/install/medium/koru.svg" "$medium/"

# The medium carries no symbols: the programs and libraries are smaller and
# load the same.
for file in "$medium"/*; do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then strip --strip-unneeded "$file"; fi
done

# mscompress writes NAME_ beside NAME; the medium keeps the plain name.
for name in "${compressed[@]}"; do
  file=$medium/$name
  [ -e "$file" ] || continue
  mscompress "$file"
  msexpand < "${file}_" | cmp -s - "$file" || fail "$name does not expand back to itself"
  chmod --reference="$file" "${file}_"
  mv "${file}_" "$file"
done

describe() {
  case $1 in
    install) echo "the installer; start it from this folder" ;;
    uninstall) echo "removes KORU again; copied into the program directory" ;;
    koru) echo "the program" ;;
    lib*.so) echo "a library koru loads" ;;
    KORU.HLP) echo "the help (HTML)" ;;
    KORU.PBK) echo "the starter bank" ;;
    KORU.INI) echo "the first settings" ;;
    README.ASC) echo "the read-me" ;;
    koru.svg) echo "the icon of the menu entries" ;;
    *) echo "" ;;
  esac
}
echo "Installation medium in $medium:"
for file in "$medium"/*; do
  name=$(basename "$file")
  packed=""
  for c in "${compressed[@]}"; do [ "$c" = "$name" ] && packed=", SZDD-compressed"; done
  printf '  %-20s %9s bytes  %s%s\n' "$name" "$(stat -c %s "$file")" "$(describe "$name")" "$packed"
done
echo "Start $medium/install to install KORU."
