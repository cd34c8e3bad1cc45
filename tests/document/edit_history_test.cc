// SPDX-License-Identifier: GPL-3.0-or-later
// The edit history on its own: a commit keeps exactly what changed, a group
// is one step, the oldest steps go beyond the limit, and the saved state is
// known while undo and redo can reach it.
#include "edit_history.h"

#include <cstring>

#include <gtest/gtest.h>

#include "patchbank.h"

namespace {

class EditHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocPatchbank());
    InitAllPatches();
    m_history.Reset();
  }
  void TearDown() override { FreePatchbank(); }
  PatchRecord& Patch(int p) { return *g_patchbank[size_t(p)]; }

  CEditHistory m_history;
};

TEST_F(EditHistoryTest, ACommitKeepsTheChangedPatchesOnly) {
  m_history.Commit();
  EXPECT_FALSE(m_history.CanUndo());  // nothing changed: no step
  Patch(3).outChannel[2] = 7;
  Patch(90).name[0] = 'X';
  m_history.Commit();
  const CEditHistory::Step* step = m_history.Undo();
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->size(), 2u);
  EXPECT_EQ((*step)[0].patch, 3);
  EXPECT_EQ((*step)[1].patch, 90);
  EXPECT_EQ(+(*step)[0].after.outChannel[2], 7);
  EXPECT_EQ(+Patch(3).outChannel[2], 0);
  EXPECT_EQ(Patch(90).name[0], '9');
  ASSERT_NE(m_history.Redo(), nullptr);
  EXPECT_EQ(+Patch(3).outChannel[2], 7);
  EXPECT_EQ(m_history.Redo(), nullptr);
}

TEST_F(EditHistoryTest, AGroupIsOneStepBackToWhereItBegan) {
  m_history.BeginGroup();
  for (uint8_t key = 10; key < 40; ++key) {
    Patch(0).lowNote[0] = key;
    m_history.Commit();
  }
  Patch(1).highNote[0] = 50;
  m_history.Commit();
  m_history.EndGroup();
  Patch(0).pan[0] = 3;
  m_history.Commit();
  m_history.Undo();
  EXPECT_EQ(+Patch(0).pan[0], 63);
  const CEditHistory::Step* group = m_history.Undo();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->size(), 2u);
  EXPECT_EQ(+Patch(0).lowNote[0], 0);
  EXPECT_EQ(+Patch(1).highNote[0], 127);
  EXPECT_FALSE(m_history.CanUndo());
}

TEST_F(EditHistoryTest, BeyondTheLimitTheOldestStepsGo) {
  for (size_t n = 0; n < CEditHistory::kMaxSteps + 5; ++n) {
    Patch(0).noteShift[0] = int8_t(n % 2 ? 1 : -1);
    Patch(0).volume[0] = uint8_t(n % 128);
    m_history.Commit();
  }
  size_t undone = 0;
  while (m_history.Undo()) ++undone;
  EXPECT_EQ(undone, CEditHistory::kMaxSteps);
  EXPECT_EQ(+Patch(0).volume[0], 4);       // the fifth edit's 'before'
  EXPECT_FALSE(m_history.AtSavedState());  // the saved start is out of reach
}

TEST_F(EditHistoryTest, TheSavedStateIsKnownWhileItCanBeReached) {
  EXPECT_TRUE(m_history.AtSavedState());
  Patch(0).voice[0] = 1;
  m_history.Commit();
  EXPECT_FALSE(m_history.AtSavedState());
  m_history.MarkSaved();
  m_history.Undo();
  EXPECT_FALSE(m_history.AtSavedState());
  m_history.Redo();
  EXPECT_TRUE(m_history.AtSavedState());
  // Undone past the save and edited anew: the saved records cannot return.
  m_history.Undo();
  Patch(0).voice[0] = 2;
  m_history.Commit();
  m_history.Undo();
  EXPECT_FALSE(m_history.AtSavedState());
}

}  // namespace
