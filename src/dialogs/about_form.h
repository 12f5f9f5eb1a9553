#pragma once
// The About dialog: version, the VISA library needed and the project's web
// address.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace dialogs {

// The web address the About dialog's link opens.
inline constexpr const char* kAboutLink = "https://veltrane.example.org/";

class frmAbout : public QDialog {
 public:
  explicit frmAbout(QWidget* parent = nullptr);

  void Form_Load();  // done when made
  void sstZelt_Click();
  void cmdOk_Click();

  // "Veltrane V" and the version as major.minor.revision.
  static std::string VersionCaption(int major, int minor, int revision);

  QLabel* lblVersion = nullptr;
  QLabel* lblVisa = nullptr;
  QLabel* imgAbout = nullptr;
  QLabel* sstZelt = nullptr;
  QPushButton* cmdOk = nullptr;
};

}  // namespace dialogs
