#include "ui/dialog/DialogRewardLines.h"

bool DialogRewardLines::Show(Dialog&, MEvalContext&, MCommand&) { return false; }
