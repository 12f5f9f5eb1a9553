#pragma once
// Image export, the help file, always-on-top and the modal dialogs.

class QWidget;

namespace mainwin {

// The modal dialogs of the program.
enum class Form { frmSettings, frmAbout, frmChannelLabel, frmAnnotation };

void SaveImage();
void ShowHelpFile();
void SetFormOnTop(QWidget* form, bool on);
// Shows the form modally; returns when it has closed.
void ShowDialog(Form form);

}  // namespace mainwin
