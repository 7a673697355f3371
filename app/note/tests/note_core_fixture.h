#pragma once
// The note core over the note model's fixture (the real note store and database in a folder of
// their own), the script engine started, and a stand-in for the synchroniser whose hook lets a
// test act in the middle of a store (a keystroke, a second save trigger).
#include <functional>

#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_doc.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "app/note/share.h"
#include "app/script/my_lua.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/tests/note_fixture.h"

/// FakeEnv with a hook run whenever the store announces a changed item (inside its transaction),
/// and one run by a group's synchronisation (what a reply of the server brings).
class HookEnv : public FakeEnv {
 public:
  std::function<void(NoteItem &)> onChanged;
  std::function<void()> onSync;
  QCoro::Task<> syncGroup(qint64 uid) override {
    co_await FakeEnv::syncGroup(uid);
    if (onSync) {
      auto hook = std::move(onSync);  // once
      hook();
    }
  }
  void groupItemChanged(NoteItem &item) override {
    FakeEnv::groupItemChanged(item);
    if (onChanged) {
      auto hook = std::move(onChanged);  // once
      hook(item);
    }
  }
};

class NoteCoreTest : public NoteTestWith<HookEnv> {
 public:
  /// A ver-5 note whose root holds the name and lines with the given texts (uids 2, 3, ...).
  static Json rootData(const QString &name, const QStringList &texts) {
    Json lines = Json::array();
    for (int i = 0; i < texts.size(); ++i)
      lines.push_back({{"u", 2 + i}, {"a", {{"p", 1}}}, {"c", {texts[i].toStdString()}}});
    return {{"root", {{"u", 1}, {"a", {{"p", 1}}}, {"c", {name.toStdString()}}, {"l", lines}}}};
  }

 protected:
  void SetUp() override {
    NoteTestWith::SetUp();
    if (HasFatalFailure()) return;
    initBase();
    NoteHost::install(nullptr);
    // The placeholders are shared by the whole process: each test starts them afresh.
    NoteItem::noteItemNew()->parentNoteGroupStrId.reset();
    NoteItem::noteItemDaily()->dailyItems.reset();
    auto lua = std::make_unique<MyLua>();
    lua->init();
    MyLua::install(std::move(lua));
  }
  void TearDown() override {
    views.clear();
    datas.clear();
    MyLua::install(nullptr);
    NoteHost::install(nullptr);
    NoteTestWith::TearDown();
  }

  NoteHost &host() { return NoteHost::g(); }

  /// A stored note under the note package with `data` and attributes.
  NoteItem::Ptr stored(const QString &name, Json data, Json attrs = Json::object()) {
    return txn([&](Txn t) -> QCoro::Task<NoteItem::Ptr> {
      NoteItem *folder = co_await root().packageNote(t);
      NoteItem::Ptr item = co_await folder->noteAdd(t, NoteType::kn, NoteClass::n, name, data);
      for (auto &[k, v] : attrs.items()) item->attr[k] = v;
      co_await item->doAdd(t);
      co_return item;
    });
  }
  NoteItem::Ptr storedNote(const QString &name, const QStringList &texts) {
    return stored(name, rootData(name, texts), Json{{"ver", 5}});
  }

  /// A NoteData opened and started for `item`.
  NoteData &open(NoteItem::Ptr item) {
    datas.push_back(std::make_unique<NoteData>(item));
    runTask(datas.back()->initNoteData());
    return *datas.back();
  }
  /// The editing view of `data`, shown offscreen.
  NoteEditState &view(NoteData &data, NoteEdit config = {}) {
    config.noteData = &data;
    views.push_back(std::make_unique<NoteEditState>(config));
    views.back()->resize(600, 400);
    views.back()->show();
    QCoreApplication::processEvents();
    return *views.back();
  }
  /// Types `text` at document position `pos` of the body, as the editor does.
  static void type(NoteData &data, int pos, const QString &text) {
    data.noteDoc->doReplace(pos, 0, text, pos, std::nullopt);
  }
  static QString bodyText(NoteData &data) { return data.noteDoc->toPlainText(); }

  Share share;  // the open-notes holder the application core makes
  std::vector<std::unique_ptr<NoteData>> datas;
  std::vector<std::unique_ptr<NoteEditState>> views;  // destroyed before the data they show
};
