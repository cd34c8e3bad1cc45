# SPDX-License-Identifier: GPL-3.0-or-later
"""The installer's desktop entries, read back by GLib and the desktop-file
checker: for a program directory whose name holds quotes, blanks and the
characters the Exec and key-file rules treat specially, every item must start
its program with exactly that path as its one argument, the program item in
exactly that directory; every entry names KORU's icon, which is installed in
the icon theme.

Usage: desktop_entries_test.py INSTALL_INTO [DESKTOP_FILE_VALIDATE]
"""
import os
import subprocess
import sys
import tempfile
import unittest

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INSTALL_INTO = sys.argv[1] if len(sys.argv) > 1 else "install_into"
VALIDATE = sys.argv[2] if len(sys.argv) > 2 else ""

# The program and the desktop's opener are stand-ins that write down what
# they were started with: their arguments and their working directory,
# each followed by a zero byte.
RECORDER = """#!/bin/sh
{ for a in "$@"; do printf '%s\\0' "$a"; done; printf '%s\\0' "$(pwd -P)"; } > "$KORU_RECORD"
"""

MEDIUM_FILES = ["KORU.INI", "KORU.HLP", "KORU.PBK", "liblivefilter.so",
                "libkoruplatform.so", "libkorufiles.so", "README.ASC", "koru.svg"]
PROGRAMS = ["koru", "uninstall"]

DIRECTORY_NAMES = [
    'KORU "20" (x) [y] 100% a;b',
    "it's $HOME `date` back\\slash #1 *?~<>|&=",
    "  blanks at both ends  ",
    "[Desktop Entry]\nExec=evil\ttab",
]

ITEMS = {
    "midi-controller.desktop": ("program", "koru"),
    "owner-manual.desktop": ("opener", "KORU.HLP"),
    "read-me.desktop": ("opener", "README.ASC"),
    "edit-koru-ini.desktop": ("opener", "KORU.INI"),
    "uninstall-koru.desktop": ("tool", "uninstall"),
}


def write_file(path, text, mode=0o644):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    os.chmod(path, mode)


def launch_and_record(entry, record):
    """Starts the entry as the desktop would and waits for it to end."""
    os.environ["KORU_RECORD"] = record
    info = Gio.DesktopAppInfo.new_from_filename(entry)
    if info is None:
        raise AssertionError("GLib does not accept " + entry)
    pids = []
    info.launch_uris_as_manager(
        [], None, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD,
        None, None, lambda _info, pid, _data: pids.append(pid), None)
    for pid in pids:
        os.waitpid(pid, 0)
    with open(record, "rb") as recorded:
        fields = recorded.read().split(b"\0")[:-1]
    return [f.decode("utf-8") for f in fields[:-1]], fields[-1].decode("utf-8")


class DesktopEntriesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory(prefix="koru-entries-")
        root = os.path.realpath(self.root.name)
        self.home = os.path.join(root, "home")
        self.medium = os.path.join(root, "medium")
        self.tools = os.path.join(root, "tools")
        for folder in (self.home, self.medium, self.tools):
            os.makedirs(folder)
        for name in MEDIUM_FILES:
            write_file(os.path.join(self.medium, name), name + "\n")
        for program in PROGRAMS:
            write_file(os.path.join(self.medium, program), RECORDER, 0o755)
        write_file(os.path.join(self.tools, "xdg-open"), RECORDER, 0o755)
        self.saved = dict(os.environ)
        os.environ.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "PATH": self.tools + os.pathsep + os.environ.get("PATH", ""),
        })
        self.records = os.path.join(root, "record")

    def tearDown(self):
        os.environ.clear()
        os.environ.update(self.saved)
        self.root.cleanup()

    def install(self, program_dir):
        subprocess.run([INSTALL_INTO, self.medium, program_dir], check=True)
        return os.path.join(os.environ["XDG_DATA_HOME"], "applications", "koru")

    def validate(self, path):
        if not VALIDATE:
            return
        checked = subprocess.run([VALIDATE, path], capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertNotIn("error", checked.stdout + checked.stderr, path)

    def icon_file(self):
        return os.path.join(os.environ["XDG_DATA_HOME"], "icons", "hicolor", "scalable", "apps", "koru.svg")

    def test_every_item_starts_with_exactly_its_path(self):
        settings = os.path.join(os.environ["XDG_CONFIG_HOME"], "koru")
        for name in DIRECTORY_NAMES:
            with self.subTest(directory=name):
                program_dir = os.path.join(self.home, name)
                group = self.install(program_dir)
                self.assertEqual(sorted(os.listdir(group)), sorted(ITEMS))
                for entry, (kind, file_name) in ITEMS.items():
                    path = os.path.join(group, entry)
                    if "\n" not in name:  # the checker refuses line breaks even escaped
                        self.validate(path)
                    keys = GLib.KeyFile()
                    keys.load_from_file(path, GLib.KeyFileFlags.NONE)
                    self.assertEqual(keys.get_groups()[0], ["Desktop Entry"])
                    self.assertEqual(keys.get_string("Desktop Entry", "Icon"), "koru")
                    self.assertTrue(os.path.isfile(self.icon_file()))
                    folder = settings if file_name == "KORU.INI" else program_dir
                    target = os.path.join(folder, file_name)
                    arguments, cwd = launch_and_record(path, self.records)
                    if kind == "program":
                        self.assertEqual(keys.get_string("Desktop Entry", "Path"), program_dir)
                        self.assertEqual(arguments, [])
                        self.assertEqual(cwd, program_dir)
                    elif kind == "tool":
                        self.assertNotIn("Path", keys.get_keys("Desktop Entry")[0])
                        self.assertEqual(arguments, [])
                    else:
                        self.assertNotIn("Path", keys.get_keys("Desktop Entry")[0])
                        self.assertEqual(arguments, [target])

    def test_menu_folder_description_is_valid(self):
        self.install(os.path.join(self.home, "KORU20"))
        directory = os.path.join(os.environ["XDG_DATA_HOME"], "desktop-directories", "koru.directory")
        self.validate(directory)
        keys = GLib.KeyFile()
        keys.load_from_file(directory, GLib.KeyFileFlags.NONE)
        self.assertEqual(keys.get_string("Desktop Entry", "Name"), "KORU - MIDI Master")
        self.assertEqual(keys.get_string("Desktop Entry", "Icon"), "koru")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
