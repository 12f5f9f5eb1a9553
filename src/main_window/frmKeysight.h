#pragma once
// The main window and the controls of it that the rest of the program
// drives. The controls are plain objects (see platform/controls.h) so that
// logic runs and is tested without widgets; the Window binds widgets to them.
#include <QMainWindow>
#include <array>

#include "platform/controls.h"
#include "platform/toolbar.h"

class QLabel;
class QFrame;
class QVBoxLayout;

namespace frmKeysight {

extern platform::Label lblScreen;    // the one-line status display
extern platform::Shape shaActivity;  // activity lamp in fraActivity
extern platform::Timer tmrRefresh;   // status poll, 1000 ms
extern platform::Timer tmrSingle;    // single-acquisition watch, 1000 ms
extern platform::ToolBar SSActiveToolBars1;
// The panels' controls that start-up sets from the settings.
extern std::array<platform::TextBox, 3> txtMHz;  // FFT centre, span, stop (MHz)
extern platform::Toggle ssrBW;                   // bandwidth limit on
extern std::array<platform::Button, 10> cmdMac;  // macro buttons MAC1..MAC10
extern platform::ProgressBar pgbFFT;  // spectrum progress in fraFFT
// The FFT panel (shown in the spectrum view and the split display), the
// command panel it replaces, the frame of the activity lamp, the two Set
// buttons (0 the command line's, 1 the FFT panel's centre and span) and the
// averaging pass shown in the FFT panel.
extern platform::Frame fraFFT;
extern platform::Frame fraVISA;
extern platform::Frame fraActivity;
extern std::array<platform::Frame, 2> cmdSet;
extern platform::Label lblAVGCount;

// Back to the start values, views unbound. For tests.
void ResetControls();

class Window : public QMainWindow {
  Q_OBJECT
 public:
  Window();
  ~Window() override;

  QLabel* statusLabel() const { return lblScreenView_; }
  QFrame* activityFrame() const { return fraActivity_; }
  // The window's body below the tool bars, where the tab control sits.
  QVBoxLayout* body() const { return body_; }
  // Closes the window for a termination request: the shut-down runs as for
  // the close box, but nobody is there to answer a message box.
  void CloseUnattended();

 protected:
  // Closing runs the shut-down handlers; the close is never refused.
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* lblScreenView_ = nullptr;
  QFrame* fraActivity_ = nullptr;
  QFrame* shaActivityView_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  bool unattended_ = false;
};

// Builders of the window's parts, each in the file of the part it builds.
void BuildToolBarView(Window& w);  // menu bar, tool bars, menus, combos
void BuildScreenView(Window& w);   // tab control with the screen surfaces
void BuildCommandPanels(Window& w);  // command panel and FFT panel below the screen

// The open main window, or nullptr (tests without a window).
Window* Instance();

}  // namespace frmKeysight
