#pragma once
// The main window's life cycle: creation, start-up from the persisted
// settings, and shut-down. Start-up prepares an idle, disconnected program:
// it sends nothing to the instrument and starts no timer.
#include <cstdint>
#include <memory>
#include <string>

#include "acquisition/clsFourier.h"

class QWidget;

namespace mainwin {

// True while Form_Load runs (the bandwidth-limit ribbon ignores its clicks).
extern bool Loading;
// The program's one FFT object, alive as long as the window.
extern std::unique_ptr<acquisition::clsFourier> FourierEngine;

// Window geometry is kept and stored in twips.
inline constexpr int kTwipsPerPixel = 15;

// Puts the per-user settings file in force (or the given file), with write
// failures told in the status line.
void InstallSettingsStore(const std::string& file = "");

void Form_Initialize();
// Start-up of the window. Returns false when another copy of the program is
// already running: nothing has been read or written, and the caller ends
// the program at once without a message.
bool Form_Load(QWidget& form);
// Never cancels the close.
void Form_QueryUnload(int16_t& cancel, int16_t unloadMode);
// Saves the spectrum options, the instrument options and (unless the window
// is minimized) its geometry, then closes the instrument link. When the
// settings could not be written, the user is told before the window goes:
// in a message box naming the file, or, unattended (a termination request
// closes the window and nobody could answer a box), on standard error.
// The close goes on either way.
void Form_Unload(int16_t& cancel, QWidget& form, bool unattended = false);

// Where the lock that keeps a second copy from starting lives.
std::string InstanceLockPath();
// Gives up this copy's lock (tests, which start the program many times).
void ReleaseInstanceLock();

void ResetStartup();

}  // namespace mainwin
