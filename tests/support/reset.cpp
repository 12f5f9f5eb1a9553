#include "support/reset.h"

#include "acquisition/sample_store.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"

void ResetAllState() {
  instrument::ResetInstrumentState();
  instrument::ResetLink();
  acquisition::ResetSampleStore();
  frmKeysight::ResetControls();
}
