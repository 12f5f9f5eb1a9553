/*
 * Maps a mainwin::Form value to a newly built dialog parented to the main window.
 */
#include "dialogs/forms.h"

#include "dialogs/about_form.h"
#include "dialogs/label_forms.h"
#include "dialogs/settings_form.h"
#include "main_window/frmKeysight.h"

namespace dialogs {

std::unique_ptr<QDialog> CreateForm(mainwin::Form form) {
  // Qt deletes a parent's children too, so the returned dialog must be destroyed before this
  // window is.
  QWidget* owner = frmKeysight::Instance();
  switch (form) {
    case mainwin::Form::frmSettings: return std::make_unique<frmSettings>(owner);
    case mainwin::Form::frmAbout: return std::make_unique<frmAbout>(owner);
    case mainwin::Form::frmChannelLabel: return std::make_unique<frmChannelLabel>(owner);
    case mainwin::Form::frmAnnotation: return std::make_unique<frmAnnotation>(owner);
  }
  return nullptr;
}

}  // namespace dialogs
