#pragma once
// A main window with its real tool-bar widgets, on top of program-start
// state. Tools are clicked through their Qt actions and combo boxes.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "main_window/frmKeysight.h"
#include "support/call_log.h"
#include "support/reset.h"

class MainWindowTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    window = std::make_unique<frmKeysight::Window>();
  }
  void TearDown() override {
    window.reset();
    StateTest::TearDown();
  }
  QAction* Action(const std::string& key) const { return window->findChild<QAction*>(QString::fromStdString(key)); }
  QMenu* Menu(const std::string& key) const { return window->findChild<QMenu*>(QString::fromStdString(key)); }
  QComboBox* Combo(const std::string& key) const {
    return window->findChild<QComboBox*>(QString::fromStdString(key));
  }
  // A click on the tool's button or menu entry; tools placed nowhere get
  // the click the component would deliver.
  void Click(const std::string& key) {
    if (QAction* a = Action(key))
      a->trigger();
    else
      frmKeysight::SSActiveToolBars1.Click(key);
  }
  void OpenMenu(const std::string& key) {
    QMenu* m = Menu(key);
    m->popup(QPoint(0, 0));
    m->hide();
  }
  // The calls noted down since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> c = calllog::Calls();
    calllog::ResetCalls();
    return c;
  }
  std::unique_ptr<frmKeysight::Window> window;
};
