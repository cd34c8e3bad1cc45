#!/usr/bin/env bash
# The Debian package: make deb's script builds it from this build tree; its
# dependencies were computed; unpacked into a scratch root (dpkg -x) it holds
# the programs, koru's libraries, the desktop entry, the icon, the help, the
# example bank and the user unit; and the unpacked koru, with nothing of the
# build tree or a display in its environment, answers --version and runs
# headless until SIGTERM ends it as a normal exit.
#   package_test.sh SOURCE BUILD DESKTOP-FILE-VALIDATE
set -euo pipefail
source_dir=$1
build=$2
validate=$3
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
version=$("$build/bin/koru" --version | awk '{ print $2 }')
[ "$(dpkg-deb --field "$package" Version)" = "$version" ] || fail "the package's version is not koru's $version"
depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6core6 libasound2 libjack liblo7 libc6; do
  case $depends in *"$library"*) ;; *) fail "Depends does not name $library: $depends" ;; esac
done

root=$scratch/root
dpkg -x "$package" "$root"
for file in usr/bin/koru usr/bin/banknarrow usr/bin/bankwiden; do
  [ -x "$root/$file" ] || fail "$file is missing or not executable"
done
for file in usr/lib/koru/liblivefilter.so usr/lib/koru/libkoruplatform.so usr/lib/koru/libkorufiles.so \
            usr/share/applications/koru.desktop usr/share/icons/hicolor/scalable/apps/koru.svg \
            usr/share/koru/koru.html usr/lib/systemd/user/koru.service; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
[ "$(stat -c %s "$root/usr/share/koru/KORU.PBK")" -eq 174080 ] || fail "the example bank is not 174080 bytes"
"$validate" "$root/usr/share/applications/koru.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=koru %f' "$root/usr/share/applications/koru.desktop" || fail "the menu entry does not start koru"
grep -qx 'Icon=koru' "$root/usr/share/applications/koru.desktop" || fail "the menu entry has not the icon koru"
grep -q '^ExecStart=koru --headless' "$root/usr/lib/systemd/user/koru.service" || fail "the unit does not run koru headless"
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
[ "$answer" = "koru $version" ] || fail "the installed koru answers '$answer' to --version"
loaded=$("${run_env[@]}" ldd "$root/usr/bin/koru")
for library in liblivefilter.so libkoruplatform.so libkorufiles.so; do
  case $loaded in *"$library => $root/usr/bin/../lib/koru/$library"*) ;;
    *) fail "the installed koru does not load its own $library" ;;
  esac
done

(cd "$work" && exec "${run_env[@]}" koru --headless) 2>"$scratch/koru.err" &
koru_pid=$!
ready=
for _ in $(seq 600); do  # a safety net only: koru says when it runs
  if grep -q 'KORU runs without a window' "$scratch/koru.err"; then ready=1; break; fi
  kill -0 "$koru_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$ready" ] || fail "the installed koru did not start headless: $(cat "$scratch/koru.err")"
kill -TERM "$koru_pid"
status=0
wait "$koru_pid" || status=$?
koru_pid=
[ "$status" -eq 0 ] || fail "the installed koru ended with status $status on SIGTERM"
[ "$(stat -c %s "$work/koru.cfg" 2>/dev/null || echo 0)" -eq 2070 ] || fail "koru.cfg was not written at the end"
[ -f "$home/.config/koru/KORU.INI" ] || fail "the profile was not written at the end"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package $package: all checks passed"
