#pragma once
// The modal dialogs, made on demand for ShowDialog.
#include <QDialog>
#include <memory>

#include "main_window/window_helpers.h"

namespace dialogs {
// A new dialog of the kind asked for; nullptr when there is none.
std::unique_ptr<QDialog> CreateForm(mainwin::Form form);
}  // namespace dialogs
