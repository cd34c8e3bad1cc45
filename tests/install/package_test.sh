#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: make deb's script builds it from this build tree; its
# dependencies were computed; lintian finds no error, warning or
# informational tag (koru.lintian-overrides carries the few that are false);
# unpacked into a scratch root (dpkg -x) it holds the programs, koru's
# libraries (hardened, stripped, without maintainer scripts), the desktop
# entry, the icons, the metainfo, the manual pages, the help, the copyright
# and changelog, the example bank and the user unit; `cmake --install
# --strip` gives the same layout; and the unpacked koru, with nothing of the
# build tree or a display in its environment, answers --version, renders the
# metainfo's screenshots, finds its help and runs headless until SIGTERM ends it as a normal
# exit.
# A tree that is no hardened release build (a sanitized one, a debug one)
# packs the same files, but lintian and the hardening checks are left out:
# no package is made from it.
#   package_test.sh SOURCE BUILD DESKTOP-FILE-VALIDATE LINTIAN APPSTREAMCLI HARDENED(ON|OFF)
set -euo pipefail
source_dir=$1
build=$2
validate=$3
lintian=$4
appstreamcli=$5
hardened=$6
scratch=$(mktemp -d "${TMPDIR:-/tmp}/koru-package-XXXXXX")
koru_pid=
cleanup() {
  if [ -n "$koru_pid" ] && kill -0 "$koru_pid" 2>/dev/null; then
    kill -TERM "$koru_pid"
    wait "$koru_pid" || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$source_dir/scripts/deb.sh" "$build" "$scratch/deb" >"$scratch/deb.out" || { cat "$scratch/deb.out" >&2; exit 1; }
package=$(ls "$scratch"/deb/koru_*.deb)

[ "$(dpkg-deb --field "$package" Package)" = koru ] || fail "the package is not called koru"
version=$("$build/bin/koru" --version | awk 'NR == 1 { print $2 }')
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] || fail "the package's version is not koru's $version"
depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6core6 libasound2 libjack liblo7 libc6; do
  case $depends in *"$library"*) ;; *) fail "Depends does not name $library: $depends" ;; esac
done

# Lintian as a distribution runs it; overridden tags are not shown.
if [ "$hardened" = ON ]; then
  lint=$(cd "$scratch" && "$lintian" --display-info --pedantic "$package" 2>&1) || true
  tags=$(grep -E '^[EWI]: ' <<<"$lint" || true)
  [ -z "$tags" ] || fail "lintian reports:"$'\n'"$tags"
  grep -E '^P: ' <<<"$lint" >&2 || true
fi

control=$scratch/control
dpkg-deb -e "$package" "$control"
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$control/$script" ] || fail "the package has a $script"
done

root=$scratch/root
dpkg -x "$package" "$root"
for file in usr/bin/koru usr/bin/banknarrow usr/bin/bankwiden; do
  [ -x "$root/$file" ] || fail "$file is missing or not executable"
done
# A session manager starts koru-headless, a link to koru, without arguments.
[ "$(readlink "$root/usr/bin/koru-headless")" = koru ] || fail "usr/bin/koru-headless is not a link to koru"
for file in usr/lib/koru/liblivefilter.so usr/lib/koru/libkoruplatform.so usr/lib/koru/libkorufiles.so \
            usr/share/applications/koru.desktop usr/share/icons/hicolor/scalable/apps/koru.svg \
            usr/share/doc/koru/koru.html usr/lib/systemd/user/koru.service \
            usr/share/doc/koru/copyright usr/share/lintian/overrides/koru; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/koru/copyright" || fail "the copyright file is not machine-readable"
grep -qx 'License: GPL-3+' "$root/usr/share/doc/koru/copyright" || fail "the copyright file names not the GPL 3+"
first=$(zcat "$root/usr/share/doc/koru/changelog.gz" | head -n 1)
[ "$first" = "koru ($version) unstable; urgency=medium" ] || fail "the changelog starts with '$first'"

# Hardened and stripped: a read-only GOT bound at start, the stack
# protector, fortified calls, no symbols and no compiler notes.
hardened_files=()
[ "$hardened" != ON ] || hardened_files=(usr/bin/koru usr/bin/banknarrow usr/bin/bankwiden usr/lib/koru/liblivefilter.so
                                        usr/lib/koru/libkoruplatform.so usr/lib/koru/libkorufiles.so)
for file in "${hardened_files[@]}"; do
  headers=$(readelf -lSdW "$root/$file")
  grep -q 'GNU_RELRO' <<<"$headers" || fail "$file has no RELRO segment"
  grep -qE 'FLAGS.*BIND_NOW|\(BIND_NOW\)' <<<"$headers" || fail "$file is not bound at start (-z now)"
  ! grep -qE '\] \.(symtab|comment|debug_info) ' <<<"$headers" || fail "$file is not stripped of symbols and notes"
done
if [ "$hardened" = ON ]; then
  grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$root/usr/bin/koru")" \
    || fail "koru is built without the stack protector"
  grep -qE '__[a-z]+_chk' <<<"$(readelf --dyn-syms -W "$root/usr/lib/koru/libkoruplatform.so")" \
    || fail "libkoruplatform.so is built without _FORTIFY_SOURCE"
fi

# The icon in every size, the metainfo, the manual pages.
for size in 16 22 24 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/koru.png
  case $(file -b "$root/$icon" 2>/dev/null) in
    "PNG image data, $size x $size,"*) ;;
    *) fail "$icon is not a $size-pixel PNG" ;;
  esac
done
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
"$appstreamcli" validate --no-net --explain "$metainfo" >"$scratch/metainfo.out" 2>&1 \
  || fail "the metainfo does not validate: $(cat "$scratch/metainfo.out")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -qx '  <launchable type="desktop-id">koru.desktop</launchable>' "$metainfo" \
  || fail "the metainfo does not launch koru.desktop"
for page in koru banknarrow bankwiden; do
  manual=$root/usr/share/man/man1/$page.1.gz
  [ -s "$manual" ] || { fail "the manual page of $page is missing"; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$scratch/$page.txt") || fail "man cannot show $page.1"
  [ -z "$warnings" ] || fail "the manual page of $page renders with warnings: $warnings"
  grep -q "KORU $version " "$scratch/$page.txt" || fail "the manual page of $page is not of KORU $version"
done
for part in OPTIONS FILES ENVIRONMENT SIGNALS 'EXIT STATUS' KORU.INI koru.cfg KORU.PBK KORU_MIDI KORU_INI \
            NSM_URL SIGTERM; do
  grep -q "$part" "$scratch/koru.txt" || fail "man koru does not show $part"
done
for option in $("$build/bin/koru" --help | grep -oE '^  --[a-z]+'); do
  grep -q -- "$option" "$scratch/koru.txt" || fail "man koru does not describe $option"
done

# cmake --install --strip puts the same files in the same places.
prefix=$scratch/prefix
DESTDIR=$prefix cmake --install "$build" --prefix /usr --strip >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
packaged=$(cd "$root" && find . -type f | sort)
[ "$installed" = "$packaged" ] || fail "cmake --install lays out other files than the package: $(diff <(echo "$packaged") <(echo "$installed") | grep '^[<>]')"
case $(file -b "$prefix/usr/bin/koru") in *", stripped"*) ;; *) fail "cmake --install --strip leaves koru unstripped" ;; esac
[ "$(stat -c %s "$root/usr/share/koru/KORU.PBK")" -eq 174080 ] || fail "the example bank is not 174080 bytes"
"$validate" "$root/usr/share/applications/koru.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=koru --data-folder %f' "$root/usr/share/applications/koru.desktop" ||
  fail "the menu entry does not start koru in the user's data folder"
grep -qx 'Icon=koru' "$root/usr/share/applications/koru.desktop" || fail "the menu entry has not the icon koru"
grep -qx 'ExecStart=koru --data-folder --headless' "$root/usr/lib/systemd/user/koru.service" ||
  fail "the unit does not run koru headless in the user's data folder"
grep -q '^After=.*pipewire.service' "$root/usr/lib/systemd/user/koru.service" || fail "the unit does not start after PipeWire"
grep -q '^Restart=on-failure' "$root/usr/lib/systemd/user/koru.service" || fail "the unit does not restart on failure"
dynamic=$(find "$root" -type f \( -name '*.so' -o -perm -u+x \) -exec readelf -d {} + 2>/dev/null || true)
case $dynamic in *"$build"*) fail "a file of the package looks for libraries in the build tree" ;; esac
case $dynamic in *'$ORIGIN/../lib/koru'*) ;; *) fail "the programs do not look for koru's libraries in lib/koru" ;; esac

# The unpacked program alone: no build tree, no display, no session.
home=$scratch/home
work=$scratch/work
mkdir -p "$home" "$work"
run_env=(env -i "PATH=$root/usr/bin:/usr/bin:/bin" "HOME=$home" "XDG_CONFIG_HOME=$home/.config" KORU_MIDI=loopback)
answer=$(cd "$work" && "${run_env[@]}" koru --version)
[ "$(head -n 1 <<<"$answer")" = "koru $version" ] || fail "the installed koru answers '$answer' to --version"
case $answer in *"GNU General Public License, version 3 or later"*) ;; *) fail "--version names no licence" ;; esac
# The screenshots the metainfo shows are among those koru renders.
shots=$scratch/screenshots
mkdir -p "$scratch/shots-work"
(cd "$scratch/shots-work" && "${run_env[@]}" QT_QPA_PLATFORM=offscreen "KORU_INI=$scratch/shots.ini" \
   koru --screenshots "$shots") \
  2>/dev/null || fail "the installed koru renders no screenshots"
# The help window is rendered only when koru finds its help (F1), here in
# usr/share/doc/koru.
[ -s "$shots/help.png" ] || fail "the installed koru does not find its help in usr/share/doc/koru"
for shot in $(sed -n 's|.*<image>.*/\([^/]*\.png\)</image>.*|\1|p' "$metainfo"); do
  [ -s "$shots/$shot" ] || fail "the metainfo shows $shot, which koru --screenshots does not render"
done
loaded=$("${run_env[@]}" ldd "$root/usr/bin/koru")
for library in liblivefilter.so libkoruplatform.so libkorufiles.so; do
  case $loaded in *"$library => $root/usr/bin/../lib/koru/$library"*) ;;
    *) fail "the installed koru does not load its own $library" ;;
  esac
done

# Starts the installed koru headless in folder $1 with the options that
# follow, waits until it runs and ends it with SIGTERM as systemd does.
run_headless() {
  local folder=$1
  shift
  (cd "$folder" && exec "${run_env[@]}" koru "$@" --headless) 2>"$scratch/koru.err" &
  koru_pid=$!
  local ready=
  for _ in $(seq 600); do  # a safety net only: koru says when it runs
    if grep -q 'KORU runs without a window' "$scratch/koru.err"; then ready=1; break; fi
    kill -0 "$koru_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$ready" ] || fail "the installed koru did not start headless: $(cat "$scratch/koru.err")"
  kill -TERM "$koru_pid"
  local status=0
  wait "$koru_pid" || status=$?
  koru_pid=
  [ "$status" -eq 0 ] || fail "the installed koru ended with status $status on SIGTERM"
}

run_headless "$work"
[ "$(stat -c %s "$work/koru.cfg" 2>/dev/null || echo 0)" -eq 2070 ] || fail "koru.cfg was not written at the end"
[ -f "$home/.config/koru/KORU.INI" ] || fail "the profile was not written at the end"

# As the menu entry and the user unit start it (the unit in $HOME): the data
# folder is made with a copy of the example bank, koru.cfg lives there, and
# nothing lands in $HOME.
run_headless "$home" --data-folder
data=$home/.local/share/koru
cmp -s "$data/KORU.PBK" "$root/usr/share/koru/KORU.PBK" || fail "the data folder did not get the example bank"
[ "$(stat -c %s "$data/koru.cfg" 2>/dev/null || echo 0)" -eq 2070 ] || fail "koru.cfg is not kept in the data folder"
[ ! -e "$home/koru.cfg" ] || fail "koru --data-folder wrote koru.cfg into \$HOME"
# The user's own bank there is never replaced by the example.
printf 'mine' >"$data/KORU.PBK"
run_headless "$home" --data-folder
[ "$(cat "$data/KORU.PBK")" = mine ] || fail "a second start replaced the user's bank in the data folder"

# Started in the installation's own folder, KORU writes nothing there.
example_sum=$(md5sum <"$root/usr/share/koru/KORU.PBK")
run_headless "$root/usr/share/koru"
[ ! -e "$root/usr/share/koru/koru.cfg" ] || fail "koru wrote koru.cfg into its installation: $(cat "$scratch/koru.err")"
[ "$(md5sum <"$root/usr/share/koru/KORU.PBK")" = "$example_sum" ] || fail "koru changed the example bank"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package $package: all checks passed"
