#pragma once
// A link to a simulated oscilloscope of its own, for fixtures that are not
// ScopeSimTest (the main-window tests): starts scopesim, points the link at
// it and tells which lines it received since the last look.
#include <memory>
#include <string>
#include <vector>

#include "instrument/link.h"
#include "platform/visa/visa.h"
#include "support/scopesim_process.h"

class SimLink {
 public:
  // Starts scopesim (flags as on its command line); the link is not opened.
  void Start(const std::vector<std::string>& flags = {}) {
    platform::visa::SetLibraryCandidates({});
    sim = std::make_unique<ScopeSimProcess>(flags);
    instrument::VisaAddress = sim->Address();
    seen_ = 0;
  }
  // Closes the link (if up) before the simulator goes.
  void Stop() {
    if (instrument::Connected) instrument::CloseInstrument();
    sim.reset();
  }
  // Forgets what was received so far.
  void Mark() { seen_ = sim ? sim->Lines().size() : 0; }
  // Every line received since the last look, without the error drain's
  // queries; the next look starts after them.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    if (!sim) return out;
    std::vector<std::string> all = sim->Lines();
    for (size_t i = seen_; i < all.size(); ++i)
      if (all[i] != ":SYSTem:ERRor?") out.push_back(all[i]);
    seen_ = all.size();
    return out;
  }
  std::unique_ptr<ScopeSimProcess> sim;

 private:
  size_t seen_ = 0;
};
