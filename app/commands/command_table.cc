// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_table.h"

#include "command_ids.h"

namespace {

// Fills an accelerator slot that is not used. A default-constructed QKeyCombination holds
// Qt::Key_unknown rather than 0, so a test for an empty entry has to compare with this value.
constexpr QKeyCombination kNoKey = QKeyCombination::fromCombined(0);
// Text and prompt are null here, so code that walks a menu has to test the id before it uses
// either string.
constexpr CommandDef kSep{Cmd::kSeparator, nullptr, {kNoKey, kNoKey}, nullptr};

// Stores the pointers as they come, without copying the strings, so text and prompt have to be
// string literals or live as long. A key left out becomes kNoKey, which makes an item without
// accelerators a three-argument call.
constexpr CommandDef Item(int id, const char* text, const char* prompt, QKeyCombination key1 = kNoKey,
                          QKeyCombination key2 = kNoKey) {
  return CommandDef{id, text, {key1, key2}, prompt};
}

// The element count follows from the list, so rows can be added freely. The part of a text after
// the tab is only what the menu displays, the working accelerator is the key argument, and the two
// have to be changed together. Each recent list has a single row carrying the first id of its
// range, 57616 for files and 32824 for setlists. The setlist items take inner letters as mnemonics
// because N, O, S, A and C are used above them.
constexpr std::array kFileMenu{
    Item(Cmd::kFileNew, "&New\tCtrl+N", "Create a new patchbank", Qt::CTRL | Qt::Key_N),
    Item(Cmd::kFileOpen, "&Open...\tCtrl+O", "Open an existing patchbank", Qt::CTRL | Qt::Key_O),
    Item(Cmd::kFileSave, "&Save\tCtrl+S", "Save the active patchbank", Qt::CTRL | Qt::Key_S),
    Item(Cmd::kFileSaveAs, "Save &As...", "Save the active patchbank with a new name"),
    kSep,
    Item(Cmd::kCreatePatchList, "&Create Patch List...", "Create a text file with all patch names "),
    kSep,
    Item(Cmd::kRecentFile1, "Recent File", "Open this patchbank"),
    kSep,
    Item(Cmd::kSetlistNew, "New Set&list", "Start a new, empty setlist"),
    Item(Cmd::kSetlistOpen, "Open Setl&ist...", "Open a setlist and make it the playlist"),
    Item(Cmd::kSetlistSave, "Sa&ve Setlist", "Save the setlist: the playlist with its titles and notes"),
    Item(Cmd::kSetlistSaveAs, "Save Setlis&t As...", "Save the setlist with a new name"),
    Item(Cmd::kRecentSetlist1, "Recent Setlist", "Open this setlist"),
    kSep,
    Item(Cmd::kAppExit, "E&xit\tCtrl+Q", "Quit KORU; prompts to save patchbank", Qt::CTRL | Qt::Key_Q),
};

// Redo, Copy Filter and Paste Filter have a second accelerator that the menu text does not
// mention: Ctrl+Y, Ctrl+Insert and Shift+Insert.
constexpr std::array kEditMenu{
    Item(Cmd::kUndo, "&Undo\tCtrl+Z", "Undo the last edit", Qt::CTRL | Qt::Key_Z),
    Item(Cmd::kRedo, "&Redo\tCtrl+Shift+Z", "Redo the edit undone last", Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
         Qt::CTRL | Qt::Key_Y),
    kSep,
    Item(Cmd::kCopyFilter, "&Copy  Filter\tCtrl+C", "Copy selected filter to the \"filter editbuffer\"",
         Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert),
    Item(Cmd::kPasteFilter, "P&aste Filter\tCtrl+V", "write \"filter editbuffer\" to selected filter ",
         Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert),
    Item(Cmd::kResetNotes, "&Reset note low / high\tCtrl+F3", "Set low note to C-1 and high note to G9",
         Qt::CTRL | Qt::Key_F3),
    kSep,
    Item(Cmd::kSolo, "&Solo\tF4", "Play only the selected filter", QKeyCombination(Qt::Key_F4)),
    Item(Cmd::kDecrementFilter, "&Decrement Filter\tF5", "Decrement selected filter",
         QKeyCombination(Qt::Key_F5)),
    Item(Cmd::kIncrementFilter, "&Increment Filter\tF6", "Increment selected filter",
         QKeyCombination(Qt::Key_F6)),
    kSep,
    Item(Cmd::kCopyPatch, "Copy &Patch...\tCtrl+P", "Open the \"copy Patch dialog\"", Qt::CTRL | Qt::Key_P),
    kSep,
    Item(Cmd::kPlaylist, "Play&list....\tCtrl+L", "Opens the live playlist dialog", Qt::CTRL | Qt::Key_L),
    // The "+" and "-" are characters typed with Alt held.
    Item(Cmd::kPlaylistIncrement, "Playlist Increment\tAlt+ + ", "Step to next patch in playlist ",
         Qt::ALT | Qt::Key_Plus),
    Item(Cmd::kPlaylistDecrement, "Playlist Decrement\tAlt+ -", "Step to previous patch in playlist",
         Qt::ALT | Qt::Key_Minus),
};

constexpr std::array kMidiMenu{
    Item(Cmd::kRefreshPatch, "&Refresh Patch\tF7", "Refresh all progchanges and controller ",
         QKeyCombination(Qt::Key_F7)),
    Item(Cmd::kPanic, "&Panic\tF8", "Send \"all notes off\" and \"reset controller\"",
         QKeyCombination(Qt::Key_F8)),
    kSep,
    Item(Cmd::kCcRouter, "Global &CC Router...", "Global controller router"),
};

// A row has no field for a check mark, so the shown or hidden state of the toolbar and the status
// bar cannot come from this table.
constexpr std::array kViewMenu{
    Item(Cmd::kViewToolbar, "&Toolbar", "Show or hide the toolbar"),
    Item(Cmd::kViewStatusBar, "&Status Bar", "Show or hide the status bar"),
    kSep,
    Item(Cmd::kStageView, "Sta&ge View\tF11", "Show the live patch in large type, full screen",
         QKeyCombination(Qt::Key_F11)),
    Item(Cmd::kMidiMonitor, "MIDI &Monitor\tCtrl+M", "Show what comes in and what goes out",
         Qt::CTRL | Qt::Key_M),
};

// No item here has an accelerator; from the keyboard they are reached by their mnemonics, which
// differ from each other.
constexpr std::array kSetupMenu{
    Item(Cmd::kMidiPorts, "Midi &Ports...", "Setup the MIDI ports"),
    Item(Cmd::kMasterChannel, "&Master Channel...", "Setup the MIDI master channel"),
    Item(Cmd::kController, "&Controller...", "Setup external \"Contol Change Numbers\""),
    Item(Cmd::kVoiceNames, "&Voice Names / Panic...", "Setup voice names and panic"),
    kSep,
    Item(Cmd::kReleaseWherePlayed, "&Release notes where they were played",
         "Note-offs and pedal releases go where their notes were played, across patch changes"),
};

constexpr std::array kHelpMenu{
    Item(Cmd::kHelp, "&KORU Help", "Display help for current task or command", QKeyCombination(Qt::Key_F1)),
    kSep,
    Item(Cmd::kAbout, "&About KORU...", "Display program information, version number and copyright"),
};

// MenuDef holds a span, not a copy. The arrays it points to have static storage, which keeps the
// spans valid and lets this table be a constant.
constexpr std::array kMenuBar{
    MenuDef{"&File", kFileMenu}, MenuDef{"&Edit", kEditMenu},   MenuDef{"&Midi", kMidiMenu},
    MenuDef{"Vie&w", kViewMenu}, MenuDef{"&Setup", kSetupMenu}, MenuDef{"&Help", kHelpMenu},
};

// Only ids are listed. Each one except the separators also has a menu row, where its text and
// prompt can be looked up.
constexpr std::array kToolbar{
    Cmd::kFileNew, Cmd::kFileOpen,  Cmd::kFileSave,   Cmd::kSeparator,   Cmd::kSolo,      Cmd::kRefreshPatch,
    Cmd::kPanic,   Cmd::kSeparator, Cmd::kCopyFilter, Cmd::kPasteFilter, Cmd::kSeparator, Cmd::kAbout,
};
// Separators count too: nine buttons and three separators make 12. A new entry stops the build
// until this number is changed, and the header states the same number.
static_assert(kToolbar.size() == 12);

}  // namespace

// The span points to constant data with static storage, so callers may keep it and must not free
// anything.
std::span<const MenuDef> MenuBarDefinition() { return kMenuBar; }

std::span<const int> ToolbarDefinition() { return kToolbar; }
