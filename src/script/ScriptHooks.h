#pragma once
// Connects the data layer's hooks to the script language: expressions, text substitution, the
// "scripts" section reader and the evaluation contexts of records. The hooks are installed when
// the script language is linked in; Install does it again (after a test reset them, say).

struct ScriptHooks {
  static void Install();
};
