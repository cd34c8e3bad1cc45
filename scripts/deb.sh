#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package of a build: scripts/deb.sh BUILD [FOLDER]
# CPack installs the build into a staging folder with the install rules
# (install/package/package.cmake) and dpkg-shlibdeps computes the
# dependencies. The package lands in FOLDER, else BUILD/deb. The build's
# flags are the package's: `make deb` configures its own tree with
# dpkg-buildflags (scripts/deb_build.sh).
set -euo pipefail
build=$(cd "${1:?usage: scripts/deb.sh BUILD [FOLDER]}" && pwd)
folder=${2:-$build/deb}

fail() { echo "deb: $*" >&2; exit 1; }
[ -f "$build/CPackConfig.cmake" ] || fail "$build has no CPack configuration; build first (make build)"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run make deps"
done

# KORU_DEB_LIBRARIES: a folder of libraries unpacked from their packages
# rather than installed (scripts/deps.sh arm64), with their DEBIAN/shlibs
# and symbols; dpkg-shlibdeps looks there first for what they provide.
if [ -n "${KORU_DEB_LIBRARIES:-}" ]; then
  wrappers=$(mktemp -d)
  trap 'rm -rf "$wrappers"' EXIT
  printf '#!/bin/sh\nexec %q -S%q "$@"\n' "$(command -v dpkg-shlibdeps)" "$KORU_DEB_LIBRARIES" \
    >"$wrappers/dpkg-shlibdeps"
  chmod +x "$wrappers/dpkg-shlibdeps"
  PATH=$wrappers:$PATH
fi

mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$folder" >"$folder/cpack.log" 2>&1 \
  || { cat "$folder/cpack.log" >&2; fail "cpack failed"; }
package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$folder/cpack.log")
[ -n "$package" ] && [ -f "$package" ] || fail "cpack made no package; see $folder/cpack.log"

# CPack calls ldconfig from postinst and postrm for any library below
# usr/lib, even koru's private ones (lib/koru, found through RUNPATH), which
# no cache needs. The package has no other maintainer scripts: it is taken
# apart and put together again without them, unless they do more.
unpacked=$folder/unpacked
rm -rf "$unpacked"
dpkg-deb -R "$package" "$unpacked"
for script in postinst postrm; do
  file=$unpacked/DEBIAN/$script
  [ -f "$file" ] || continue
  if grep -vqxE '#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|' "$file"; then
    fail "CPack's $script does more than call ldconfig; see $file"
  fi
  rm "$file"
done
dpkg-deb --root-owner-group -Zxz -b "$unpacked" "$package" >/dev/null
rm -rf "$unpacked"
echo "Debian package: $package"
dpkg-deb --field "$package" Package Version Architecture Depends
