#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts KORU from the build tree the way an installation starts it: in a
# working folder that holds the starter bank KORU.PBK (and, after the first
# run, koru.cfg): $XDG_DATA_HOME/koru/run (default ~/.local/share/koru/run),
# outside the build tree so that make clean never takes the user's work, or
# the folder KORU_RUN_FOLDER names.
#   scripts/run.sh BUILD [KORU's arguments]
# The bank is made once; a bank saved there under any case of the name
# (KORU.PBK, koru.pbk) is kept and opened.
set -euo pipefail
build=$(cd "${1:?usage: scripts/run.sh BUILD [ARGS]}" && pwd)
shift
data_home=${XDG_DATA_HOME:-}
case $data_home in /*) ;; *) data_home=$HOME/.local/share ;; esac
folder=${KORU_RUN_FOLDER:-$data_home/koru/run}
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
