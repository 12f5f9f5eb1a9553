#pragma once
// The instrument's status registers and its run control: the standard event
// status register ("*ESR?", cleared on read: the user-request bit 64 and the
// error bits of what was queued since the last read), the operation condition register
// (":OPERegister:CONDition?", bit 3 while acquiring), the arm event register
// (":AER?") and ":RUN", ":STOP" and ":SINGle". A single acquisition keeps the
// run bit for a short while, as a real trigger does, and then stops;
// ":SINGle" leaves the trigger sweep in NORMal.
//
// Simulator-only commands, for tests:
//   ":SIMulator:KEY"          a front-panel key was pressed (user-request bit 6)
//   ":SIMulator:ESR <text>"   the next "*ESR?" answers exactly this text
//   ":SIMulator:SINGle <ms>"  how long the next single acquisitions run (200)
//   ":SIMulator:TRIGger"      an armed single acquisition completes now
#include <vector>

#include "model.h"

namespace scopesim {

void AddStatusCommands(std::vector<Command>& table);

}  // namespace scopesim
