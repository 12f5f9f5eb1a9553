#include "support/reset.h"

#include "acquisition/sample_store.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"

void ResetAllState() {
  instrument::ResetInstrumentState();
  instrument::ResetLink();
  acquisition::ResetSampleStore();
  frmKeysight::ResetControls();
  mainwin::ResetToolbarState();
}
