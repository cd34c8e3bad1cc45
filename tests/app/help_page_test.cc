// SPDX-License-Identifier: GPL-3.0-or-later
// The help page: its worked example names keys as the editor shows them
// (middle C = C4 = key 60), states that both limits of a key range belong to
// it, and every link of the page leads to a section of it.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "midi_backends.h"
#include "short_message.h"

namespace {

std::string HelpPage() {
  std::ifstream in(KORU_HELP_PAGE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of the section with the given id, up to the next section.
std::string Section(const std::string& page, const std::string& id) {
  const size_t start = page.find("<h2 id=\"" + id + "\">");
  if (start == std::string::npos) return {};
  return page.substr(start, page.find("<h2 ", start + 1) - start);
}

TEST(HelpPage, NoteNamesAreThoseTheEditorShows) {
  const std::string notes = Section(HelpPage(), "notes");
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.find("middle C = C4 = key 60"), std::string::npos);
  EXPECT_EQ(FormatNoteName(60), "C4");
  const struct {
    uint32_t key;
    const char* text;
  } named[] = {{0, "C-1 (key 0)"}, {127, "G9 (key 127)"}, {59, "B3\n(key 59)"}};
  for (const auto& n : named) {
    EXPECT_EQ(std::string(n.text).rfind(FormatNoteName(n.key), 0), 0u) << n.key;
    EXPECT_NE(notes.find(n.text), std::string::npos) << n.text;
  }
  EXPECT_NE(notes.find("<em>including</em>"), std::string::npos);
}

TEST(HelpPage, TheWorkedExampleBuildsASplitAndALayer) {
  const std::string example = Section(HelpPage(), "example");
  ASSERT_FALSE(example.empty());
  for (const char* step :
       {"The split: bass on channel 2, piano on channel 1", "<b>+ High note</b> to B3",
        "<b>&minus; Low\n    note</b> to C4 (middle C, key 60)", "The layer: piano and strings together",
        "<b>Out channel 2</b>", "File &rarr; Save"}) {
    EXPECT_NE(example.find(step), std::string::npos) << step;
  }
}

// The help tells the order in which the start looks for a MIDI system; it
// is the backend table's, and every system it finds can be asked for by id.
TEST(HelpPage, TheDetectionOrderIsTheBackendTables) {
  const std::string page = HelpPage();
  const std::string jack = Section(page, "jack");
  const size_t start = jack.find("Without <code>KORU_MIDI</code>, KORU uses ");
  ASSERT_NE(start, std::string::npos);
  const std::string sentence = jack.substr(start, jack.find('.', start) - start);
  size_t at = 0;
  int detected = 0;
  for (const MidiBackendKind& kind : kMidiBackends) {
    if (!kind.detected) {
      EXPECT_EQ(sentence.find(std::string(kind.shown)), std::string::npos) << kind.shown;
      continue;
    }
    ++detected;
    const size_t found = sentence.find(std::string(kind.shown), at);
    EXPECT_NE(found, std::string::npos) << kind.shown << " in order in: " << sentence;
    if (found != std::string::npos) at = found + kind.shown.size();
    EXPECT_NE(page.find("KORU_MIDI=" + std::string(kind.id)), std::string::npos) << kind.id;
  }
  EXPECT_GE(detected, 2);
}

TEST(HelpPage, EveryLinkLeadsToASectionOfThePage) {
  const std::string page = HelpPage();
  std::set<std::string> ids;
  const std::regex id(R"(id="([^"]+)\")");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), id); it != std::sregex_iterator(); ++it)
    ids.insert((*it)[1]);
  const std::regex link(R"(href="#([^"]+)\")");
  int links = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator();
       ++it, ++links)
    EXPECT_TRUE(ids.count((*it)[1])) << (*it)[1];
  EXPECT_GT(links, 0);
}

}  // namespace
