/*
 * Holds the global surfaces that the drawing code shares, and brings them all to one state in a
 * single loop.
 */
#include "display/surfaces.h"

namespace frmKeysight {

platform::Picture picScreen;
platform::Picture picTemp;
platform::Picture nullImg;
platform::Picture picKeysight;

void ResetSurfaces() {
  for (platform::Picture* p : {&picScreen, &picTemp, &nullImg, &picKeysight}) {
    p->Resize(0, 0);
    p->SetPicture(QImage());
    p->SetBackColor(0);
    p->SetForeColor(0);
    p->SetFontName("MS Sans Serif");
    p->SetFontSize(8);
    p->CurrentX = p->CurrentY = 0;
    p->SetRecording(false);
    p->SetMergeRuns(true);
    p->ClearCalls();
  }
  // Must follow the loop, which would set this colour back to 0.
  picScreen.SetForeColor(0xFFFFFF);
}

}  // namespace frmKeysight
