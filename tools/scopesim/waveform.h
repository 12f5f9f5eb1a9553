#pragma once
// Acquisition and waveform transfer of the simulated instrument.
//
// The acquisition follows the time base: the sample rate is the fastest of
// the 1-2-5 steps up to 2 GSa/s whose ten divisions fit the 1,000,000-point
// memory, and the acquired record covers the ten divisions
// (":ACQuire:SRATe?", ":ACQuire:POINts?"). ":DIGitize" makes one fresh record
// of every displayed channel (":DIGitize CHANnel2" of that channel only, the
// others then hold none) and leaves the instrument stopped; while it runs,
// every ":WAVeform:DATA?" reads a fresh record. Every record carries fresh
// noise.
//
// ":WAVeform:POINts? MAX" answers the points the source holds (0 when it
// holds none; ":WAVeform:POINts:MODE NORMal" offers at most 62,500), and
// ":WAVeform:POINts N" asks for N of them, snapped to the instrument's own
// counts (100, 250, 500, 1000, 2000, 5000, ... the largest not above N); the
// preamble and the block carry the count actually sent. ":WAVeform:PREamble?" answers the
// ten values format, type, points, count, x increment, x origin, x
// reference, y increment, y origin, y reference; ":WAVeform:DATA?" the BYTE
// block, whose codes are 128 at the channel's offset and 32 per division of
// its scale, clipped to 0..255. A source without a record answers an empty
// block and queues -222,"Data out of range".
//
// The voltmeter reads its source channel's known signal (":DVM:CURRent?",
// ":DVM:FREQuency?"); switched off it answers 9.9E+37 (no valid reading).
//
// Simulator-only commands, for tests:
//   ":SIMulator:ACQuire:POINts <n>"  acquired points (0: follow the time base)
//   ":SIMulator:ACQuire:SRATe <sa/s>" sample rate (0: follow the time base)
#include <cstdint>
#include <vector>

#include "model.h"

namespace scopesim {

inline constexpr int64_t kMemoryPoints = 1000000;
inline constexpr double kMaxSampleRate = 2e9;

void AddWaveformCommands(std::vector<Command>& table);

double SampleRate(const SimState& s);
int64_t AcquiredPoints(const SimState& s);

}  // namespace scopesim
