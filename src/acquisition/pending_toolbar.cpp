// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "acquisition/screen_image.h"
#include "acquisition/zoom.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void Zoom(int16_t mode) { pending::Record("Zoom", mode); }
void ImportScreenImage() { pending::Record("ImportScreenImage"); }
}  // namespace acquisition
