#pragma once
// A fresh player with the given item records loaded, and the inventory ids and timestamps
// counting from 1 again.

#include <string>

#include <gtest/gtest.h>

#include "data/records/MItem.h"
#include "data/player/MPlayer.h"
#include "data/store/ModelManager.h"

class ItemDataTest : public ::testing::Test {
 protected:
  // items is the JSON text of the item records.
  explicit ItemDataTest(const char* items) : m_items(items) {}

  void SetUp() override {
    ModelManager::Instance().Parse(m_items, false);
    MItem::SetNextInvid(1);
    MItem::SetNextTimestamp(1);
  }
  static MPlayer& player() { return MPlayer::instance(); }

 private:
  std::string m_items;
};
