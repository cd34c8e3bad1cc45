#!/usr/bin/env bash
# Starts KORU from the build tree the way an installation starts it: in a
# working folder that holds the starter bank KORU.PBK (and, after the first
# run, koru.cfg): BUILD/run, or the folder KORU_RUN_FOLDER names.
#   scripts/run.sh BUILD [KORU's arguments]
# The bank is made once; a bank saved there under any case of the name
# (KORU.PBK, koru.pbk) is kept and opened.
set -euo pipefail
build=$(cd "${1:?usage: scripts/run.sh BUILD [ARGS]}" && pwd)
shift
folder=${KORU_RUN_FOLDER:-$build/run}
for program in koru make_initial_bank; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "run: $build/bin/$program is not built yet; nothing to start." >&2
    exit 1
  fi
done
mkdir -p "$folder"
if [ -z "$(find "$folder" -maxdepth 1 -iname KORU.PBK -print -quit)" ]; then
  "$build/bin/make_initial_bank" "$folder/KORU.PBK"
  echo "run: the starter bank is $folder/KORU.PBK"
fi
cd "$folder"
exec "$build/bin/koru" "$@"
