/*
 * Builds the widgets for placed keys and keeps them in step with the model in both directions.
 * Placing a key fetches or creates its widgets, records them under the lower-case key and ends by
 * writing the tool's present values to them. From then on a user's action goes to the model, whose
 * change notice comes back to Show, which rewrites the widgets of that key. A flag raised during
 * that writing keeps the widgets' own signals from counting as user actions. A tool must be in the
 * model before it is placed.
 */
#include "platform/toolbar_view.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace platform {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

QStringList Items(const Tool& t) {
  QStringList l;
  for (const auto& s : t.ComboItems) l << Q(s);
  return l;
}
}  // namespace

ToolBarView::ToolBarView(ToolBar& model, QMainWindow& window)
    : QObject(&window), model_(model), window_(window) {
  // These handlers hold this view, so the destructor has to empty them, and the model must still
  // exist at that time.
  model_.onChanged = [this](const Tool& t) { Show(t); };
  // exec shows the menu until it closes; its aboutToShow signal reaches MenuOpened first, so
  // entries can be refreshed for a pop-up too.
  model_.onPopupMenu = [this](const std::string& key, int x, int y) {
    if (QMenu* m = Menu(key)) m->exec(QPoint(x, y));
  };
}

ToolBarView::~ToolBarView() {
  model_.onChanged = nullptr;
  model_.onPopupMenu = nullptr;
}

// Creates an empty record for a key not seen before. Map references stay valid when others are
// added, so a caller may hold one while more keys are placed.
ToolBarView::Widgets& ToolBarView::For(const Tool& tool) { return widgets_[LowerAscii(tool.ID)]; }

const ToolBarView::Widgets* ToolBarView::Find(std::string_view key) const {
  auto it = widgets_.find(LowerAscii(key));
  return it == widgets_.end() ? nullptr : &it->second;
}

QAction* ToolBarView::Action(std::string_view key) const {
  const Widgets* w = Find(key);
  return w ? w->action : nullptr;
}
QMenu* ToolBarView::Menu(std::string_view key) const {
  const Widgets* w = Find(key);
  return w ? w->menu : nullptr;
}
std::vector<QComboBox*> ToolBarView::Combos(std::string_view key) const {
  const Widgets* w = Find(key);
  return w ? w->combos : std::vector<QComboBox*>{};
}
std::vector<QLabel*> ToolBarView::Labels(std::string_view key) const {
  const Widgets* w = Find(key);
  return w ? w->labels : std::vector<QLabel*>{};
}
QToolButton* ToolBarView::DropDownArrow(std::string_view key) const {
  const Widgets* w = Find(key);
  return w ? w->arrow : nullptr;
}

QAction* ToolBarView::SharedAction(const Tool& tool) {
  Widgets& w = For(tool);
  if (w.action) return w.action;
  auto* a = new QAction(Q(tool.Caption), &window_);
  a->setObjectName(Q(tool.ID));
  bool toggle = tool.Kind == ToolKind::Toggle || tool.Kind == ToolKind::ToggleDropDown;
  a->setCheckable(toggle);
  if (toggle && !tool.Group.empty()) {
    QActionGroup*& g = groups_[tool.Group];
    if (!g) {
      g = new QActionGroup(&window_);
      // ExclusiveOptional lets the checked member be unchecked, which is needed when the model has
      // none of the group pressed.
      g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    g->addAction(a);
  }
  std::string key = tool.ID;
  // Qt has already flipped the check mark when triggered arrives. Clicking a pressed group member
  // thus unchecks it on screen, but Click keeps its state at 1 and the change notice checks it
  // again through Show.
  connect(a, &QAction::triggered, this, [this, key] {
    if (!showing_) model_.Click(key);
  });
  w.action = a;
  w.placed.push_back(a);
  Show(tool);
  return a;
}

QMenu* ToolBarView::MenuOf(const Tool& tool) {
  Widgets& w = For(tool);
  if (w.menu) return w.menu;
  auto* m = new QMenu(Q(tool.Caption), &window_);
  m->setObjectName(Q(tool.ID));
  m->setToolTipsVisible(true);
  std::string key = tool.ID;
  connect(m, &QMenu::aboutToShow, this, [this, key] { model_.MenuOpened(key); });
  w.menu = m;
  w.action = m->menuAction();
  w.placed.push_back(w.action);
  Show(tool);
  return m;
}

void ToolBarView::Place(QWidget* container, QToolBar* bar, const ViewEntry& entry) {
  Tool* tool = model_.Find(entry.key);
  // An unknown key leaves no trace, not even its separator.
  if (!tool) return;
  auto* menu = qobject_cast<QMenu*>(container);
  if (entry.separatorBefore) {
    if (menu) menu->addSeparator();
    if (bar) bar->addSeparator();
  }
  Widgets& w = For(*tool);
  std::string key = tool->ID;
  // A widget inside a bar or a menu; returns the action that shows it.
  auto addWidget = [&](QWidget* widget) -> QAction* {
    // The returned action has to carry the visibility, as a tool bar shows and hides its widgets
    // by their actions.
    if (bar) return bar->addWidget(widget);
    auto* wa = new QWidgetAction(container);
    wa->setDefaultWidget(widget);
    container->addAction(wa);
    return wa;
  };
  switch (tool->Kind) {
    case ToolKind::Menu: {
      QMenu* sub = MenuOf(*tool);
      if (auto* mb = qobject_cast<QMenuBar*>(container))
        mb->addMenu(sub);
      else
        container->addAction(sub->menuAction());
      break;
    }
    case ToolKind::Button:
    case ToolKind::Toggle:
      container->addAction(SharedAction(*tool));
      break;
    case ToolKind::ToggleDropDown: {
      QAction* a = SharedAction(*tool);
      if (!bar) {
        container->addAction(a);
        break;
      }
      auto* box = new QWidget;
      auto* lay = new QHBoxLayout(box);
      lay->setContentsMargins(0, 0, 0, 0);
      lay->setSpacing(0);
      auto* button = new QToolButton(box);
      button->setDefaultAction(a);
      auto* arrow = new QToolButton(box);
      arrow->setObjectName(Q(key + "_DropDown"));
      arrow->setArrowType(Qt::DownArrow);
      arrow->setFixedWidth(14);
      lay->addWidget(button);
      lay->addWidget(arrow);
      connect(arrow, &QToolButton::clicked, this, [this, key, arrow] {
        // The lower left corner of the arrow in screen coordinates, so that what opens there hangs
        // below it.
        QPoint p = arrow->mapToGlobal(QPoint(0, arrow->height()));
        model_.DropDown(key, p.x(), p.y());
      });
      w.arrow = arrow;
      w.placed.push_back(addWidget(box));
      break;
    }
    case ToolKind::Combo: {
      auto* combo = new QComboBox;
      combo->setObjectName(Q(key));
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      // Connected before the list is filled: Show fills it with the flag up, so neither the
      // filling nor a selection made by the model counts as a choice.
      connect(combo, &QComboBox::currentIndexChanged, this, [this, key](int i) {
        if (!showing_) model_.ChooseCombo(key, i);
      });
      w.combos.push_back(combo);
      if (bar) {
        w.placed.push_back(addWidget(combo));
        break;
      }
      // In a menu the list says what it chooses, as an entry would.
      auto* box = new QWidget;
      auto* lay = new QHBoxLayout(box);
      lay->setContentsMargins(24, 1, 4, 1);
      auto* caption = new QLabel(box);
      w.labels.push_back(caption);
      lay->addWidget(caption);
      lay->addWidget(combo, 1);
      combo->setParent(box);
      w.placed.push_back(addWidget(box));
      break;
    }
    case ToolKind::Label: {
      auto* label = new QLabel;
      label->setObjectName(Q(key));
      label->setContentsMargins(4, 0, 4, 0);
      w.labels.push_back(label);
      w.placed.push_back(addWidget(label));
      break;
    }
  }
  Show(*tool);
}

void ToolBarView::SetMenuBar(const std::vector<ViewEntry>& entries) {
  for (const auto& e : entries) Place(window_.menuBar(), nullptr, e);
}

QToolBar* ToolBarView::AddBar(const std::string& name, const std::vector<ViewEntry>& entries) {
  auto* bar = window_.addToolBar(Q(name));
  bar->setObjectName(Q(name));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const auto& e : entries) Place(bar, bar, e);
  return bar;
}

void ToolBarView::BreakBars() { window_.addToolBarBreak(); }

void ToolBarView::FillMenu(const std::string& menuKey, const std::vector<ViewEntry>& entries) {
  Tool* t = model_.Find(menuKey);
  if (!t) return;
  QMenu* m = MenuOf(*t);
  for (const auto& e : entries) Place(m, nullptr, e);
}

void ToolBarView::Show(const Tool& t) {
  auto it = widgets_.find(LowerAscii(t.ID));
  if (it == widgets_.end()) return;
  Widgets& w = it->second;
  // Saved and put back rather than cleared, so a Show called within another leaves the outer one's
  // guard up.
  bool saved = showing_;
  showing_ = true;
  QString caption = Q(t.Caption), tip = Q(t.ToolTip);
  // For a menu, action is its menuAction, which takes its text from the title; the menu test
  // therefore comes first.
  if (w.menu) {
    w.menu->setTitle(caption);
  } else if (w.action) {
    w.action->setText(caption);
    w.action->setToolTip(tip);
    if (w.action->isCheckable()) w.action->setChecked(t.State == 1);
  }
  if (w.arrow) w.arrow->setToolTip(tip);
  for (QComboBox* c : w.combos) {
    QStringList items = Items(t);
    QStringList now;
    for (int i = 0; i < c->count(); ++i) now << c->itemText(i);
    // The list is rebuilt only when its texts differ. Filling an empty combo makes Qt select the
    // first entry, so the model's index, -1 included, is set afterwards.
    if (now != items) {
      c->clear();
      c->addItems(items);
    }
    c->setCurrentIndex(t.ListIndex);
    c->setToolTip(tip);
  }
  for (QLabel* l : w.labels) {
    l->setText(caption);
    l->setToolTip(tip);
  }
  // A toggle with an arrow has two actions here, the shared one and the bar's one for the box;
  // hiding only one would leave the other on show.
  for (QAction* a : w.placed) {
    a->setVisible(t.Visible);
    a->setEnabled(t.Enabled);
  }
  showing_ = saved;
}

}  // namespace platform
