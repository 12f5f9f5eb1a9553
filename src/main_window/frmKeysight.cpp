/*
 * Holds the main window's control objects and the Window that gives them widgets. The controls are
 * globals that exist with or without a window; the constructor attaches callbacks that copy their
 * values into Qt widgets, and the destructor detaches them. Closing the window runs the shut-down
 * handlers, and Instance() gives other code the current window.
 */
#include "main_window/frmKeysight.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

#include "instrument/poll.h"
#include "main_window/startup.h"
#include "platform/colors.h"

namespace frmKeysight {

platform::Label lblScreen;
platform::Shape shaActivity;
platform::Timer tmrRefresh;
platform::Timer tmrSingle;
platform::ToolBar SSActiveToolBars1;
std::array<platform::TextBox, 3> txtMHz;
platform::Toggle ssrBW;
namespace {
// Captioned "MAC1" .. "MAC10" until start-up sets the stored captions.
std::array<platform::Button, 10> DesignedMacroButtons() {
  std::array<platform::Button, 10> buttons;
  for (size_t i = 0; i < buttons.size(); ++i) buttons[i].SetCaption("MAC" + std::to_string(i + 1));
  return buttons;
}
}  // namespace
// ResetControls calls the same function, so a reset matches the state at program start.
std::array<platform::Button, 10> cmdMac = DesignedMacroButtons();
platform::ProgressBar pgbFFT;
platform::Frame fraFFT;
platform::Frame fraVISA;
platform::Frame fraActivity;
std::array<platform::Frame, 2> cmdSet;
platform::Label lblAVGCount;

namespace {
// Does not own the window. It is set at the end of the constructor, so it is still null while the
// parts are being built.
Window* g_window = nullptr;
}

void ResetControls() {
  lblScreen.Reset();
  shaActivity.Reset();
  tmrRefresh.Reset();
  tmrSingle.Reset();
  pgbFFT.Reset();
  fraFFT.Reset();
  fraVISA.Reset();
  fraActivity.Reset();
  for (auto& b : cmdSet) b.Reset();
  lblAVGCount.Reset();
  // Empties the tools; the handlers are separate members and are cleared one by one below.
  SSActiveToolBars1.Clear();
  SSActiveToolBars1.onToolClick = nullptr;
  SSActiveToolBars1.onCtlClick = nullptr;
  SSActiveToolBars1.onToolDropDown = nullptr;
  SSActiveToolBars1.onPopupMenu = nullptr;
  SSActiveToolBars1.onChanged = nullptr;
  for (auto& t : txtMHz) t.Reset();
  ssrBW.Reset();
  cmdMac = DesignedMacroButtons();
}

Window::Window() {
  setObjectName("frmKeysight");
  // Qt's parent link owns the widgets created here, so none is deleted by hand.
  auto* central = new QWidget(this);
  body_ = new QVBoxLayout(central);
  body_->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(central);

  // Status line with the activity lamp at its left.
  fraActivity_ = new QFrame(this);
  fraActivity_->setObjectName("fraActivity");
  auto* lampLayout = new QHBoxLayout(fraActivity_);
  lampLayout->setContentsMargins(2, 2, 2, 2);
  shaActivityView_ = new QFrame(fraActivity_);
  shaActivityView_->setObjectName("shaActivity");
  shaActivityView_->setFixedSize(14, 14);
  lampLayout->addWidget(shaActivityView_);
  lblScreenView_ = new QLabel(this);
  lblScreenView_->setObjectName("lblScreen");
  statusBar()->addWidget(fraActivity_);
  // The stretch of 1 gives the text the width the lamp leaves over.
  statusBar()->addWidget(lblScreenView_, 1);

  // The three callbacks capture this window, so they must not outlive it; the destructor removes
  // them.
  lblScreen.SetView([this](const std::string& t) { lblScreenView_->setText(QString::fromStdString(t)); });
  fraActivity.SetView([this](const platform::Frame& f) { fraActivity_->setVisible(f.Visible()); });
  shaActivity.SetView([this](uint32_t c) {
    shaActivityView_->setStyleSheet(
        QString("background-color: %1; border: 1px solid black;").arg(platform::ToQColor(c).name()));
  });
  // Called once body_ and the status widgets exist, since the builders receive this window to add
  // to.
  BuildToolBarView(*this);
  BuildScreenView(*this);
  BuildCommandPanels(*this);

  tmrRefresh.SetInterval(1000);
  tmrSingle.SetInterval(1000);
  ConnectTimerHandlers();
  g_window = this;
}

Window::~Window() {
  lblScreen.SetView(nullptr);
  shaActivity.SetView(nullptr);
  fraActivity.SetView(nullptr);
  // Cleared only if it still points here, so destroying an older window does not hide a newer one.
  if (g_window == this) g_window = nullptr;
}

void Window::closeEvent(QCloseEvent* event) {
  int16_t cancel = 0;
  mainwin::Form_QueryUnload(cancel, 0);
  // cancel is passed along but not consulted: the event is accepted whatever it holds.
  mainwin::Form_Unload(cancel, *this, unattended_);
  event->accept();
}

void Window::CloseUnattended() {
  unattended_ = true;
  // close() calls closeEvent before it returns, so the flag is seen there and can be reset
  // straight after.
  close();
  unattended_ = false;
}

Window* Instance() { return g_window; }

}  // namespace frmKeysight
