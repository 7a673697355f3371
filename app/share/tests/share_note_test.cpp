// The share-note dialog over the note model and a server that answers what a test queues: the
// note's share marks, what is sent, what the user is told, and the dialog's pages and rows.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "app/share/share_note_dlg.h"
#include "cobase/coHttp.h"
#include "coui/cu_dialog.h"
#include "vxnote/tests/note_fixture.h"

namespace {

// A server that can also fail with an HTTP status.
class ShareEnv : public FakeEnv {
 public:
  std::optional<int> httpStatus;
  QCoro::Task<Json> sendCmd(Json cmd) override {
    if (httpStatus) {
      sent.push_back(cmd);
      throw HttpError(*httpStatus, QStringLiteral("Bad Gateway"));
    }
    Json request = std::move(cmd);
    Json r = co_await FakeEnv::sendCmd(request);
    co_return r;
  }
};

Json listReply(std::initializer_list<const char *> emails) {
  Json lst = Json::array();
  for (const char *e : emails) lst.push_back(Json{{"email", e}});
  return Json{{"attr", {{"shareSet", lst}}}};
}

class ShareNoteTest : public NoteTestWith<ShareEnv> {
 protected:
  void SetUp() override {
    NoteTestWith::SetUp();
    initBase();
    note = add(root().note, "Plan");
    prompts.warning = [this](QString title, QString text) -> QCoro::Task<> {
      told << "warning:" + title + "|" + text;
      co_return;
    };
    prompts.question = [this](QString title, QString text) -> QCoro::Task<bool> {
      told << "question:" + title + "|" + text;
      co_return yes;
    };
    prompts.failure = [this](QString title, std::exception_ptr error) -> QCoro::Task<> {
      QString what;
      try {
        std::rethrow_exception(error);
      } catch (const std::exception &e) {
        what = errorText(e);
      }
      told << "failure:" + title + "|" + what;
      co_return;
    };
    prompts.toast = [this](QString text) { told << "toast:" + text; };
  }
  /// The note as stored.
  NoteItem::Ptr stored() {
    root().idMap.erase(note->rec.id);
    return txn([&](Txn t) { return Note::g()->loadSafeByStrId(t, note->strId()); });
  }
  QString mark(const NoteItem &item, const FieldDefStr &def) { return item.attrGetStr(def).value_or("-"); }
  std::vector<std::string> sentTypes() const {
    std::vector<std::string> out;
    for (const Json &c : env.sent) out.push_back(c.value("type", "") + ":" + c.value("act", ""));
    return out;
  }

  NoteItem::Ptr note;
  SharePrompts prompts;
  QStringList told;
  bool yes = true;
};

TEST_F(ShareNoteTest, SharingForTheFirstTimeMarksTheNoteAndStoresItOnce) {
  ShareNoteState s(note->strId(), prompts);
  env.replies.push_back(listReply({}));
  runTask(s.open());
  // Never shared and nothing to change: the note is left as it was.
  EXPECT_EQ(env.syncs, 0);
  EXPECT_TRUE(s.sharedList.empty());

  env.replies.push_back(Json::object());
  env.replies.push_back(listReply({"b@example.org"}));
  EXPECT_TRUE(runTask(s.add("B@Example.org")));
  EXPECT_EQ(sentTypes(), (std::vector<std::string>{"shareStatus:", "shareSet:ad", "shareStatus:"}));
  EXPECT_EQ(env.sent[1]["gsId"], "u.0." + std::to_string(note->rec.id));
  EXPECT_EQ(env.sent[1]["email"], "B@Example.org");  // as typed
  EXPECT_EQ(s.sharedList, std::vector<QString>{"b@example.org"});
  EXPECT_EQ(env.syncs, 1);
  const NoteItem::Ptr kept = stored();
  EXPECT_EQ(mark(*kept, FieldDefStr::shareGsId), QStringLiteral("u.7.%1").arg(note->rec.id));
  EXPECT_EQ(mark(*kept, FieldDefStr::ownerEmail), "me@example.com");
  EXPECT_EQ(told, QStringList{"toast:Note has been successfully shared."});
}

TEST_F(ShareNoteTest, RemovingTheLastAddressEmptiesTheMarksAndStoresTheNote) {
  note->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.7.%1").arg(note->rec.id));
  note->attrSetStr(FieldDefStr::ownerEmail, "me@example.com");
  txn([&](Txn t) { return note->doUpdate(t); });
  ShareNoteState s(note->strId(), prompts);
  env.replies.push_back(listReply({"b@example.org"}));
  runTask(s.open());
  EXPECT_EQ(env.syncs, 0);

  // "No" keeps everything.
  yes = false;
  runTask(s.remove("b@example.org"));
  EXPECT_EQ(env.sent.size(), 1u);
  yes = true;
  env.replies.push_back(Json::object());
  env.replies.push_back(listReply({}));
  runTask(s.remove("b@example.org"));
  EXPECT_EQ(sentTypes(), (std::vector<std::string>{"shareStatus:", "shareSet:dt", "shareStatus:"}));
  EXPECT_EQ(env.sent[1]["email"], "b@example.org");
  EXPECT_TRUE(s.sharedList.empty());
  EXPECT_EQ(env.syncs, 1);
  const NoteItem::Ptr kept = stored();
  EXPECT_EQ(mark(*kept, FieldDefStr::shareGsId), "");
  EXPECT_EQ(mark(*kept, FieldDefStr::ownerEmail), "");
  EXPECT_EQ(told, (QStringList{"question:Shared email|Do you want to remove the email?",
                               "question:Shared email|Do you want to remove the email?"}));
}

TEST_F(ShareNoteTest, AStatusWithoutAListShowsNoneAndOnlyARemovalClearsTheMarks) {
  note->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.7.%1").arg(note->rec.id));
  note->attrSetStr(FieldDefStr::ownerEmail, "me@example.com");
  txn([&](Txn t) { return note->doUpdate(t); });
  ShareNoteState s(note->strId(), prompts);
  env.replies.push_back(listReply({"b@example.org"}));
  runTask(s.open());
  env.replies.push_back(Json::object());
  env.replies.push_back(Json{{"attr", Json::object()}});
  runTask(s.remove("b@example.org"));
  EXPECT_TRUE(s.sharedList.empty());
  EXPECT_EQ(mark(*stored(), FieldDefStr::shareGsId), "");
  EXPECT_EQ(env.syncs, 1);

  // Opening with such a reply changes nothing.
  note = stored();
  note->attrSetStr(FieldDefStr::shareGsId, QStringLiteral("u.7.%1").arg(note->rec.id));
  txn([&](Txn t) { return note->doUpdate(t); });
  ShareNoteState again(note->strId(), prompts);
  env.replies.push_back(Json{{"attr", Json::object()}});
  runTask(again.open());
  EXPECT_TRUE(again.sharedList.empty());
  EXPECT_EQ(mark(*stored(), FieldDefStr::shareGsId), QStringLiteral("u.7.%1").arg(note->rec.id));
  EXPECT_EQ(env.syncs, 1);
}

TEST_F(ShareNoteTest, ANoteSharedByAnotherUserShowsOnlyWhoSharedIt) {
  for (const char *share : {"u.99.10001", "u.someone.10001"}) {
    note->attrSetStr(FieldDefStr::shareGsId, QString::fromLatin1(share));
    note->attrSetStr(FieldDefStr::ownerEmail, "owner@example.org");
    txn([&](Txn t) { return note->doUpdate(t); });
    ShareNoteDlg dlg(note->strId(), prompts);
    EXPECT_EQ(dlg.page(), "loading");
    runTask(dlg.start());
    EXPECT_TRUE(env.sent.empty()) << share;
    EXPECT_EQ(dlg.page(), "sharedBy");
    EXPECT_EQ(dlg.sharedByLabel()->text(), "Note shared by [owner@example.org]");
    // Nothing can be added to another user's share.
    dlg.emailField()->setText("c@example.org");
    runTask(dlg.addTyped());
    EXPECT_TRUE(env.sent.empty());
  }
}

TEST_F(ShareNoteTest, AnEmptyFieldOnlyWarnsAndARefusalKeepsTheTypedAddress) {
  ShareNoteDlg dlg(note->strId(), prompts);
  env.replies.push_back(listReply({"a@example.org", "b@example.org"}));
  runTask(dlg.start());
  ASSERT_EQ(dlg.page(), "form");
  ASSERT_EQ(dlg.rows().size(), 2);
  // Listed on the server: the note names its owner from now on.
  EXPECT_EQ(mark(*stored(), FieldDefStr::ownerEmail), "me@example.com");
  const int syncs = env.syncs;
  EXPECT_EQ(dlg.rows()[1]->findChild<QLabel *>("shareNote/email")->text(), "b@example.org");

  runTask(dlg.addTyped());
  EXPECT_EQ(env.sent.size(), 1u);
  EXPECT_EQ(told, QStringList{"warning:Sharing notes|Please enter an email address to share."});

  told.clear();
  dlg.emailField()->setText("a@example.org");
  env.replies.push_back(Json{{"err", "already"}, {"key", "alreadyShared"}});
  runTask(dlg.addTyped());
  EXPECT_EQ(told, QStringList{"failure:Sharing|This email is already shared."});
  EXPECT_EQ(dlg.emailField()->text(), "a@example.org");
  EXPECT_EQ(dlg.rows().size(), 2);
  EXPECT_EQ(env.syncs, syncs);

  // A successful share empties the field and shows the server's list.
  told.clear();
  dlg.emailField()->setText("c@example.org");
  env.replies.push_back(Json::object());
  env.replies.push_back(listReply({"a@example.org", "b@example.org", "c@example.org"}));
  runTask(dlg.addTyped());
  EXPECT_EQ(dlg.emailField()->text(), "");
  EXPECT_EQ(dlg.rows().size(), 3);
}

TEST_F(ShareNoteTest, ARowIsSelectedByATapAndOffersItsRemoveButtonUnderThePointer) {
  ShareNoteDlg dlg(note->strId(), prompts);
  env.replies.push_back(listReply({"a@example.org", "b@example.org"}));
  runTask(dlg.start());
  dlg.show();
  QWidget *row = dlg.rows()[1];
  auto *remove = row->findChild<QToolButton *>("shareNote/remove");
  ASSERT_TRUE(remove);
  EXPECT_FALSE(remove->isVisible());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(row, &enter);
  EXPECT_TRUE(remove->isVisible());
  EXPECT_EQ(remove->toolTip(), "Remove it");

  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dlg.state().selected, "b@example.org");
  EXPECT_TRUE(dlg.rows()[1]->findChild<QLabel *>("shareNote/email")->styleSheet().contains("#2196F3"));
  EXPECT_FALSE(dlg.rows()[0]->findChild<QLabel *>("shareNote/email")->styleSheet().contains("#2196F3"));
}

TEST_F(ShareNoteTest, AFailedOpeningIsShownUnderTheTitleAndClosesTheDialog) {
  struct Case {
    std::optional<int> status;
    const char *told;
  };
  for (const Case &c : {Case{502, "warning:Share the note|Server maintenance or network offline."},
                        Case{500, "failure:Share the note|HttpError[code:500] - Bad Gateway"}}) {
    told.clear();
    env.httpStatus = c.status;
    ShareNoteDlg dlg(note->strId(), prompts);
    int closed = 0;
    dlg.onClose = [&closed] { ++closed; };
    runTask(dlg.start());
    EXPECT_EQ(told, QStringList{c.told});
    EXPECT_EQ(closed, 1);
  }
  // A note that no longer exists.
  env.httpStatus.reset();
  told.clear();
  ShareNoteDlg gone(QStringLiteral("0.98765"), prompts);
  int closed = 0;
  gone.onClose = [&closed] { ++closed; };
  runTask(gone.start());
  EXPECT_EQ(told.size(), 1);
  EXPECT_TRUE(told.value(0).startsWith("failure:Share the note|"));
  EXPECT_EQ(closed, 1);
}

}  // namespace
