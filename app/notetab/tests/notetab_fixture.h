#pragma once
// The note model on a temporary database with the note tab's answering dialogs and an opener
// that records what it was asked to show.
#include "app/notetab/note_tab_state.h"
#include "app/notetab/panel_dialogs.h"
#include "app/routes.h"
#include "vxnote/tests/note_fixture.h"

// Dialog answers queued by a test; every shown failure and notice recorded.
class FakeDialogs : public PanelDialogs {
 public:
  std::deque<bool> answers;
  std::deque<std::optional<QString>> inputs;
  std::deque<NoteItem *> folders;
  std::deque<std::optional<QColor>> colors;
  QStringList failures, notices, toasts, asked;
  std::vector<QColor> colorStarts;

  QCoro::Task<bool> question(QString title, QString text) override {
    asked << title + "|" + text;
    const bool a = answers.empty() ? false : answers.front();
    if (!answers.empty()) answers.pop_front();
    co_return a;
  }
  QCoro::Task<std::optional<QString>> input(QString title, QString header, CuInputOptions options) override {
    asked << title + "|" + header + "|" + options.firstVal;
    std::optional<QString> a;
    if (!inputs.empty()) {
      a = inputs.front();
      inputs.pop_front();
    }
    co_return a;
  }
  void failure(QString title, QString message, const std::exception &error) override {
    failures << title + "|" + message + "|" + error.what();
  }
  void information(QString title, QString text) override { notices << title + "|" + text; }
  void toast(QString text) override { toasts << text; }
  QCoro::Task<NoteItem *> pickFolder(NoteItem::Ptr) override {
    NoteItem *a = folders.empty() ? nullptr : folders.front();
    if (!folders.empty()) folders.pop_front();
    co_return a;
  }
  QStringList shownFiles;
  void showFile(QString path, bool) override { shownFiles << path; }
  QCoro::Task<std::optional<QColor>> pickColor(QColor start) override {
    colorStarts.push_back(start);
    std::optional<QColor> a;
    if (!colors.empty()) {
      a = colors.front();
      colors.pop_front();
    }
    co_return a;
  }
  std::deque<std::optional<IconChoice>> icons;
  QCoro::Task<std::optional<IconChoice>> pickIcon(QString title, QString cr,
                                                  std::optional<QString> id) override {
    asked << title + "|" + cr + "|" + id.value_or("-");
    std::optional<IconChoice> a;
    if (!icons.empty()) {
      a = icons.front();
      icons.pop_front();
    }
    co_return a;
  }
};

// Shows notes by looking them up; records releases and shown ids.
class FakeOpener : public NoteOpener {
 public:
  int releases = 0;
  QStringList shown;
  NoteItem *current = nullptr;
  QStringList findBars;
  QCoro::Task<> releaseCurrent() override {
    ++releases;
    current = nullptr;
    co_return;
  }
  QCoro::Task<NoteItem *> showNote(std::optional<QString> strId, std::optional<QString> groupStrId,
                                   std::optional<qint64>) override {
    shown << strId.value_or("new") + "@" + groupStrId.value_or("-");
    if (!strId) {
      current = NoteItem::noteItemNew();
    } else if (*strId == u"dailyMemo") {
      current = NoteItem::noteItemDaily();
    } else {
      const QString id = *strId;
      auto load = [&id](Txn t) -> QCoro::Task<NoteItem::Ptr> {
        NoteItem::Ptr item = co_await Note::g()->loadSafeByStrId(t, id);
        co_return item;
      };
      NoteItem::Ptr item = co_await Db::g()->trans(load);
      current = item.get();
    }
    co_return current;
  }
  NoteItem *currentNote() const override { return current; }
  void findBarShow(const QString &text) override { findBars << text; }
  void titleRefresh() override {}
  int saves = 0;
  QCoro::Task<> saveCurrent() override {
    ++saves;
    co_return;
  }
  QStringList popups;
  QCoro::Task<> popupNote(NoteItem::Ptr item) override {
    popups << item->strId();
    co_return;
  }
};

/// A navigator over a "main" page and the publish settings page, which records the "sid" of
/// every note it is shown for.
struct PublishPages {
  PublishPages() {
    table.define("main", [](const RouteArgs &) { return new QWidget; });
    table.define("setting/publish",
                 [this](const RouteArgs &args) {
                   opened << args.params.value("sid");
                   return new QWidget;
                 },
                 {"sid"});
  }
  RouteTable table;
  QStringList opened;
  AppNavigator nav{&table};
};

class NoteTabTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    initBase();
    PanelDialogs::set(&dialogs);
    tab = std::make_unique<NoteTabState>(&opener);
  }
  void TearDown() override {
    tab.reset();
    PanelDialogs::set(nullptr);
    NoteTest::TearDown();
  }
  NoteItem *pkg() { return root().note; }
  QStringList rowNames() {
    QStringList out;
    if (!tab->noteListItems) return {"(none)"};
    for (const NoteListItem &r : *tab->noteListItems)
      out << (r.item->isSeparator() ? QString("|") : r.item->getName());
    return out;
  }
  void showGroup(NoteItem *item, TreeGroupType type = TreeGroupType::group) {
    tab->setCurGroup(std::make_shared<TreeGroup>(QString(), type, item ? item->self() : nullptr));
    runTask(tab->listRebuild());
  }
  FakeDialogs dialogs;
  FakeOpener opener;
  std::unique_ptr<NoteTabState> tab;
};
