#include "support/reset.h"

#include "acquisition/FFTOstrevan.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"

void ResetAllState() {
  instrument::ResetInstrumentState();
  instrument::ResetLink();
  acquisition::ResetSampleStore();
  acquisition::ResetSpectrumSettings();
  acquisition::ResetTransformLength();
  acquisition::ResetFFTOstrevan();
  frmKeysight::ResetControls();
  mainwin::ResetToolbarState();
}
