/*
 * Puts the global state of the instrument, acquisition, display, window and dialog modules back by
 * calling each module's own reset, so that one test's settings do not reach the next. The modules
 * keep their state in namespace-level variables, which outlive a test's window and fixture.
 */
#include "support/reset.h"

#include "acquisition/FFTOstrevan.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "dialogs/command_panel.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/readout_layout.h"
#include "display/markers.h"
#include "display/surfaces.h"
#include "display/trace.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "support/call_log.h"
#include "main_window/startup.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "main_window/window_helpers.h"
#include "platform/visa/visa.h"

// A module that gains global state needs a reset of its own called from here, or tests begin to
// depend on the order they run in.
void ResetAllState() {
  instrument::ResetInstrumentState();
  instrument::ResetLink();
  platform::visa::ResetVisa();
  acquisition::ResetSampleStore();
  acquisition::ResetSweep();
  acquisition::ResetSpectrumSettings();
  acquisition::ResetTransformLength();
  acquisition::ResetFFTOstrevan();
  acquisition::ResetZoom();
  acquisition::ResetSpectrumAcquisition();
  frmKeysight::ResetControls();
  mainwin::ResetToolbarState();
  mainwin::ResetStartup();
  mainwin::ResetWindowHelpers();
  display::ResetFormat();
  display::ResetLayout();
  display::ResetReadoutLayout();
  display::ResetTrace();
  frmKeysight::ResetSurfaces();
  mainwin::ResetToolbarSetup();
  instrument::ResetPollState();
  display::ResetCursors();
  display::ResetMarkers();
  acquisition::ResetSpectrumState();
  mainwin::ResetCsvFile();
  dialogs::ResetCommandPanel();
  // Comes last, so calls noted down while the other resets run are dropped as well.
  calllog::ResetCalls();
}
