#include "app/notetab/note_tab.h"

#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/note_tab_list.h"
#include "app/notetab/note_tab_state.h"
#include "app/notetab/note_tab_tree.h"
#include "app/notetab/split_bar.h"
#include "vxstore/setting.h"

NoteTab::NoteTab(NoteTabState &state, QWidget *editorArea, QWidget *parent)
    : QWidget(parent),
      state_(state),
      tree_(new NoteTabTree(state)),
      list_(new NoteTabList(state)),
      bar_(nullptr) {
  setObjectName(QStringLiteral("noteTab"));
  Setting &s = *Setting::g();
  SplitBar::Options options;
  std::vector<QWidget *> panels;
  std::vector<SplitSize> sizes;
  const bool right = s.rightLayout;
  if (right) {
    // The editor first; the panels on its right, each handle resizing the panel after it.
    panels = {editorArea, list_, tree_};
    sizes = {SplitSize{false, 0}, SplitSize{false, s.listWidth}, SplitSize{false, s.treeWidth}};
    options.reversed = true;
    options.onChanged = [](int index, double size) {
      if (index == 1)
        appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateListWidth(v); }(size));
      if (index == 2)
        appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateTreeWidth(v); }(size));
    };
  } else {
    panels = {tree_, list_, editorArea};
    sizes = {SplitSize{false, s.treeWidth}, SplitSize{false, s.listWidth}, SplitSize{false, 0}};
    options.onChanged = [](int index, double size) {
      if (index == 0)
        appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateTreeWidth(v); }(size));
      if (index == 1)
        appSpawn([](double v) -> QCoro::Task<> { co_await Setting::g()->dbUpdateListWidth(v); }(size));
    };
  }
  options.onHover = [this, right](int index, bool entered) {
    if (index == 0 && (!right || state_.treeVisible)) state_.hoverHold = entered;
  };
  bar_ = new SplitBar(panels, sizes, options, this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bar_);
}
