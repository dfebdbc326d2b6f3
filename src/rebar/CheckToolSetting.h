// The user's choice of where the bar clash check runs, kept in the setting "CheckTool": 0 the
// check chooses, 1 always the worker threads, 2 the GPU compute job whenever there is one.
#pragma once

namespace zel {

// The setting "CheckTool" of the current user (user section first, then the global one) read as
// C's atoi reads it: leading blanks and a sign allowed, digits up to the first other character;
// 0 when it is empty or starts with no number.
int readCheckToolSetting();
// Stores the tool (0, 1 or 2) as the current user's setting "CheckTool".
void writeCheckToolSetting(int tool);

}  // namespace zel
