/*
 * Builds the About dialog in its constructor, which lays out the widgets and then runs Form_Load
 * to fill in the version text. A click on the address label runs a callback that passes kAboutLink
 * to mainwin::OpenLink, while OK closes the dialog.
 */
#include "dialogs/about_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "platform/widgets.h"

namespace dialogs {

namespace {

// A label showing a web address that reacts to a click.
class HyperlinkLabel : public QLabel {
 public:
  HyperlinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The anchor only gives the text its link look; escaping keeps characters such as & in the
    // address literal.
    setText("<a href=\"#\">" + text.toHtmlEscaped() + "</a>");
    setTextFormat(Qt::RichText);
    // With text interaction off, QLabel does not follow the anchor itself, so mouseReleaseEvent
    // alone decides what a click does.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Dragging off the label before releasing cancels the click. The onClick test matters because
    // calling an empty std::function throws.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
  }
};

}  // namespace

// For example, 2, 0, 13 gives "Veltrane V2.0.13"; parts are not zero-padded.
std::string frmAbout::VersionCaption(int major, int minor, int revision) {
  return "Veltrane V" + platform::FormatInt(major) + "." + platform::FormatInt(minor) + "." +
         platform::FormatInt(revision);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle("About Veltrane");
  imgAbout = new QLabel(this);
  imgAbout->setObjectName("imgAbout");
  imgAbout->setPixmap(platform::ProgramPicture(64));
  lblVersion = new QLabel(this);
  lblVersion->setObjectName("lblVersion");
  QFont big = lblVersion->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  lblVersion->setFont(big);
  lblVisa = new QLabel("Agilent/Keysight VISA COM 5.5 Library required.", this);
  lblVisa->setObjectName("lblVisa");
  auto* link = new HyperlinkLabel(kAboutLink, this);
  link->setObjectName("sstZelt");
  // Capturing this is sound because the label is a child of the dialog and is destroyed with it.
  link->onClick = [this] { sstZelt_Click(); };
  sstZelt = link;
  cmdOk = new QPushButton("&OK", this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblVersion);
  texts->addWidget(lblVisa);
  texts->addWidget(sstZelt);
  auto* top = new QHBoxLayout;
  top->addWidget(imgAbout, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  // Must come after lblVersion is created, since Form_Load writes to it unchecked.
  Form_Load();
}

void frmAbout::Form_Load() {
  lblVersion->setText(QString::fromStdString(
      VersionCaption(VELTRANE_VERSION_MAJOR, VELTRANE_VERSION_MINOR, VELTRANE_VERSION_PATCH)));
}

void frmAbout::sstZelt_Click() { mainwin::OpenLink(kAboutLink); }

void frmAbout::cmdOk_Click() { accept(); }

}  // namespace dialogs
