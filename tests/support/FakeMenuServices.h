#pragma once
// A menu service for tests: a switch for the map and a journal page that collects SAY texts.

#include <string>
#include <vector>

#include "menus/MenuServices.h"
#include "script/MCommand.h"

class FakeMenuServices : public MenuServices {
 public:
  bool mapAvailable = false;
  std::vector<std::string> journal;

  bool FIsMapAvailable() override { return mapAvailable; }
  std::string StrRootWaa(const std::string& waa) override { return waa.substr(0, waa.find('_')); }
  bool JournalHandleCommand(MEvalContext&, MCommand& cmd) override {
    if (cmd.op == MCommand::SAY) journal.emplace_back(cmd.m_aryStrArg.empty() ? " " : cmd.m_aryStrArg[0]);
    return true;
  }
};
