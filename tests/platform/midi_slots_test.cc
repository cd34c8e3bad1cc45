// SPDX-License-Identifier: GPL-3.0-or-later
// The backends' slot table: a device is open in one slot at most, a closed
// slot is taken again under a new handle, and a handle finds only its own
// open slot of its own direction.
#include "midi_slots.h"

#include <gtest/gtest.h>

namespace {

struct CSlot : CMidiSlotBase {
  int port = -1;
};

TEST(MidiSlotTable, ADeviceIsOpenOnceAndAClosedHandleFindsNothing) {
  CHandleSerial serial;
  CMidiSlotTable<CSlot, 2, false> inputs(serial);
  CMidiSlotTable<CSlot, 2, true> outputs(serial);
  EXPECT_EQ(inputs.PortName(0), "in_1");
  EXPECT_EQ(outputs.PortName(1), "out_2");

  ASSERT_EQ(inputs.FreeSlotFor("Keys"), 0u);
  const uint32_t keys = inputs.Publish(0, "Keys");
  EXPECT_EQ(inputs.FreeSlotFor("Keys"), inputs.size()) << "open already";
  ASSERT_EQ(inputs.FreeSlotFor("Pads"), 1u);
  const uint32_t pads = inputs.Publish(1, "Pads");
  EXPECT_EQ(inputs.FreeSlotFor("Drums"), inputs.size()) << "every slot taken";
  const uint32_t synth = outputs.Publish(outputs.FreeSlotFor("Keys"), "Keys");

  EXPECT_EQ(inputs.Find(keys), &inputs[0]);
  EXPECT_EQ(inputs.Find(pads), &inputs[1]);
  EXPECT_TRUE(inputs[0].connected);
  EXPECT_EQ(inputs[1].device, "Pads");
  EXPECT_EQ(outputs.Find(synth), &outputs[0]);
  EXPECT_EQ(inputs.Find(synth), nullptr) << "an output's handle";
  EXPECT_EQ(outputs.Find(keys), nullptr) << "an input's handle";
  EXPECT_EQ(inputs.Find(0), nullptr);
  EXPECT_NE(keys, synth);

  inputs[0].handle.store(0);
  inputs.Forget(inputs[0]);
  EXPECT_EQ(inputs.Find(keys), nullptr);
  EXPECT_EQ(inputs[0].device, "");
  EXPECT_FALSE(inputs[0].connected);
  ASSERT_EQ(inputs.FreeSlotFor("Keys"), 0u);
  const uint32_t again = inputs.Publish(0, "Keys");
  EXPECT_NE(again, keys) << "a closed handle is not given out again";
  EXPECT_EQ(inputs.Find(keys), nullptr);
  EXPECT_EQ(inputs.Find(again), &inputs[0]);
  EXPECT_EQ(inputs.IndexOf(inputs[1]), 1u);
}

}  // namespace
