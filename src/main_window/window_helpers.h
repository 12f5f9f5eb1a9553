#pragma once
// Small services of the main window: the per-user data folder, the
// always-on-top switch, modal dialogs, the BMP export of the screen shot,
// the help file and opening documents or web addresses.
#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QImage;
class QWidget;

namespace mainwin {

// The per-user data folder (ends in "/Veltrane"); empty when no folder is
// known. Set once at start-up.
extern std::string DataFolder;
// The main window is kept above all other windows (not persisted).
extern bool OnTop;

// Finds the data folder, stores it in DataFolder and returns it: the user's
// data location (XDG_DATA_HOME honoured), else the home folder, else a
// per-user temporary folder, each followed by "/Veltrane".
std::string GetDataFolder();
// The first usable base (absolute, not the root, creatable and writable)
// followed by "/Veltrane"; empty when none is.
std::string ChooseDataFolder(const std::vector<std::string>& bases);
// For features that keep files in the data folder: makes sure it exists;
// when it cannot be had, says so in the status line and returns false.
bool RequireDataFolder();

void SetFormOnTop(QWidget& form, bool on);
void SetFormOnTop(QWidget* form, bool on);  // no form: only OnTop follows
// Shows a dialog modally; a top-most main window leaves the top-most band
// while it is open. Returns the dialog's result.
int ShowDialog(QDialog& form);

// The modal dialogs the tool bar opens.
enum class Form { frmSettings, frmAbout, frmChannelLabel, frmAnnotation };
// Creates the form (dialogs::CreateForm) and shows it through ShowDialog.
void ShowDialog(Form form);

// Tool "ID_SAVIMG": asks for a name and saves the screen shot as BMP.
void SaveImage();
// The same for a given picture; a failed save is told in the status line.
void SaveImageOf(const QImage& picture);
// Writes img as a Windows bitmap under exactly this name, through a
// temporary file renamed into place. False when nothing was written.
bool SaveBmp(const QImage& img, const std::string& file);

// Tool "ID_HLP": the user guide beside the program, in the desktop's viewer.
void ShowHelpFile();
std::string HelpFilePath();
// Opens a help file; a missing file or a failed open is told in the status line.
void OpenHelpFile(const std::string& path);

// Result codes of a shell open: above 32 is success.
inline constexpr int32_t kShellOk = 42;
// Opens a document or web address with the desktop's handler and returns the
// shell's result code for what happened.
int32_t ShellOpen(const std::string& target);
// The message for a failed open (codes up to 32); empty for success.
std::string ShellOpenMessage(int32_t code);
// ShellOpen, then a message box for a failure.
void OpenLink(const std::string& target);

void ResetWindowHelpers();

}  // namespace mainwin
