#include "vxproto/aes.h"
#include "vxproto/com_note_item.h"

#include <gtest/gtest.h>

#include "cobase/json_parse.h"
#include "vxproto/tests/throws_text.h"

#include <QTemporaryDir>
#include <functional>

#include "testing/folder_db.h"
#include "testing/run_task.h"

namespace {

class TestItem : public ComNoteItem {
 public:
  using ComNoteItem::ComNoteItem;
  std::optional<QString> ml;
  std::optional<QString> getMl() const override { return ml; }
  QCoro::Task<> onUpdate(Txn, bool, HistoryAct) override { co_return; }
};

RecordNote noteRecord(const char *attr, const char *content, const char *type = "kn") {
  RecordNote r;
  r.groupUid = 0;
  r.id = 10234;
  r.pid = 0;
  r.setType(type);
  r.cts = r.mts = timeFromEpochSec(1000);
  r.attr = QString::fromUtf8(attr);
  r.content = QString::fromUtf8(content);
  return r;
}

// A database with nothing in it: the transaction that the hooks are handed.
struct TxnDb {
  TxnDb() {
    db = std::make_unique<FolderDb>(dir.path(), "CREATE TABLE unused (x INTEGER)");
    runTask(db->initSqlite("srv", false));
  }
  template <class Fn>
  auto run(Fn fn) {
    return runTask(db->trans([&](Txn txn) { return fn(txn); }));
  }
  QTemporaryDir dir;
  std::unique_ptr<FolderDb> db;
};

std::shared_ptr<TestItem> loaded(const char *attr, const char *content, const char *type = "kn") {
  auto item = std::make_shared<TestItem>(noteRecord(attr, content, type));
  item->recLoad();
  return item;
}

// ---- RecordNote and RecordChatRoom ----

TEST(RecordNote, RoundTripInTheStoredKeyOrder) {
  const Json row = Json::parse(
      R"({"groupUid":3,"id":10001,"pid":0,"uid":"u","puid":"p","owner":"u.7","type":"kn","attr":"{}","content":"{}","extra":null,"cts":100,"mts":200})");
  const RecordNote r = RecordNote::fromJson(row);
  EXPECT_TRUE(r.ktype == NoteType::kn);
  EXPECT_EQ(r.toJson().dump(), row.dump());
}

TEST(RecordNote, DefaultsLinksAndTypeErrors) {
  Json row = Json::parse(
      R"({"type":"zz","attr":"{}","content":"{}","extra":"null","hasChild":1,"downLinks":"d","upLinks":"u","cts":1,"mts":2})");
  const RecordNote r = RecordNote::fromJson(row);
  EXPECT_EQ(r.id, -1);
  EXPECT_EQ(r.groupUid, -1);
  EXPECT_EQ(r.uid, "");
  EXPECT_FALSE(r.extra.has_value());
  EXPECT_FALSE(r.ktype.known());
  EXPECT_EQ(r.downLinks, QString("d"));
  EXPECT_FALSE(r.toJson().contains("downLinks"));
  EXPECT_FALSE(r.toJson().contains("hasChild"));

  struct Case {
    const char *key;
    Json value;
    const char *error;
  } cases[] = {
      {"id", "1", "RecordNote: \"id\" is not an integer"},
      {"type", nullptr, "RecordNote: \"type\" is missing"},
      {"attr", 3, "RecordNote: \"attr\" is not a text"},
      {"content", nullptr, "RecordNote: \"content\" is missing"},
      {"cts", "x", "RecordNote: \"cts\" is not an integer"},
      {"hasChild", "yes", "RecordNote: \"hasChild\" is not an integer"},
      {"upLinks", 5, "RecordNote: \"upLinks\" is not a text"},
  };
  for (const Case &c : cases) {
    Json bad = row;
    bad[c.key] = c.value;
    EXPECT_EQ(throwsText([&] { RecordNote::fromJson(bad); }), c.error) << c.key;
  }
}

TEST(RecordNote, FromAPulledItem) {
  const ResDataSyncItem item = ResDataSyncItem::fromJson(Json::parse(
      R"({"h_syncId":9,"h_dataId":10001,"h_uid":"u1","h_act":"ad","d_type":"ki","d_pid":10000,"d_puid":"p1","d_rev":4,"d_attr":"{\"type\":\"kn\"}","d_data":"{}","d_cts":100,"d_mts":200,"d_sender":"u.3"})"));
  const RecordNote r = RecordNote::fromRes(5, item);
  EXPECT_EQ(r.groupUid, 5);
  EXPECT_EQ(r.id, 10001);
  EXPECT_EQ(r.pid, 10000);
  EXPECT_EQ(r.puid, "p1");
  EXPECT_EQ(r.owner, QString("u.3"));
  EXPECT_EQ(r.attr, QString(R"({"type":"kn"})"));
  EXPECT_EQ(r.mts, timeFromEpochSec(200));
  EXPECT_EQ(r.type, "");
}

TEST(RecordChatRoom, RoundTripAndTheMissingLastMessageTime) {
  Json row = Json::parse(
      R"({"groupUid":3,"cts":1,"mts":2,"rev":4,"name":"r","ownerUid":5,"friends":"u.5","oldId":6,"lastId":7,"lastMsgId":8,"lastMsgTs":9})");
  const RecordChatRoom r = RecordChatRoom::fromJson(row);
  EXPECT_EQ(r.readMsgId, 8);
  EXPECT_EQ(r.toJson().dump(), row.dump());
  row.erase("lastMsgTs");
  EXPECT_EQ(RecordChatRoom::fromJson(row).lastMsgTs, time0());
  row.erase("oldId");
  EXPECT_EQ(throwsText([&] { RecordChatRoom::fromJson(row); }), "RecordChatRoom: \"oldId\" is missing");
}

// ---- identity, attributes, flags, extra ----

TEST(ComNoteItem, IdentityAndPackages) {
  auto item = loaded(R"({"name":"memo"})", "{}", "kg");
  EXPECT_EQ(item->strId(), "0.10234");
  EXPECT_EQ(item->gsId(), "u.0.10234");
  EXPECT_TRUE(item->fType() == FileGroupType::user);
  EXPECT_TRUE(item->memoIsPackage());
  EXPECT_FALSE(item->noteIsPackage());
  item->rec.groupUid = 4;
  EXPECT_TRUE(item->fType() == FileGroupType::group);
}

TEST(ComNoteItem, AttributesOmitTheirDefaults) {
  auto item = loaded(R"({"status":"closed","chCnt":5})", "{}");
  item->attrSetStr(FieldDefStr::status, QString("open"));
  EXPECT_FALSE(item->attr.contains("status"));
  EXPECT_EQ(item->attrGetStr(FieldDefStr::status), QString("open"));
  item->attrSetInt(FieldDefInt::chCnt, -1);
  EXPECT_FALSE(item->attr.contains("chCnt"));
  EXPECT_EQ(item->getName(), "");
}

TEST(ComNoteItem, ArchiveFlagAndTags) {
  auto item = loaded("{}", "{}");
  EXPECT_FALSE(item->flagHas());
  item->flagAdd();
  EXPECT_TRUE(item->flagHas());
  EXPECT_EQ(item->flagTagGet(), nullptr);
  item->flagTagAdd("0.1");
  item->flagTagAdd("0.2");
  EXPECT_TRUE(item->flagTagHas("0.2"));
  EXPECT_EQ(item->flagTagRemove("0.9"), -1);
  EXPECT_EQ(item->flagTagRemove("0.2"), 1);
  EXPECT_EQ(*item->flagTagGet(), Json::array({"0.1"}));
  item->flagRemove();
  EXPECT_FALSE(item->flagHas());
  EXPECT_EQ(item->attr, Json::parse(R"({"flag":{"class":["0.1"]}})"));
}

TEST(ComNoteItem, TagNamesStopAtATagThatCannotBeLoaded) {
  auto item = loaded(R"({"flag":{"class":["0.1","0.2","0.3"]}})", "{}");
  std::map<QString, std::shared_ptr<ComNoteItem>> tags = {{"0.1", loaded(R"({"name":"work"})", "{}")},
                                                          {"0.2", loaded(R"({})", "{}")},
                                                          {"0.3", loaded(R"({"name":"home"})", "{}")}};
  ComNoteItem::ifLoadSafeByStrId = [&tags](Txn, QString id) -> QCoro::Task<std::shared_ptr<ComNoteItem>> {
    auto it = tags.find(id);
    co_return it == tags.end() ? std::shared_ptr<ComNoteItem>() : it->second;
  };
  TxnDb db;
  EXPECT_EQ(db.run([&](Txn txn) { return item->flagTagGetString(txn); }), QString("work, , home"));
  tags.erase("0.2");
  EXPECT_EQ(db.run([&](Txn txn) { return item->flagTagGetString(txn); }), std::nullopt);
  auto untagged = loaded("{}", "{}");
  EXPECT_EQ(db.run([&](Txn txn) { return untagged->flagTagGetString(txn); }), QString(""));
  ComNoteItem::ifLoadSafeByStrId = nullptr;
}

TEST(ComNoteItem, ExtraMap) {
  auto item = std::make_shared<TestItem>(noteRecord("{}", "{}"));
  item->rec.extra = "null";
  item->recLoad();
  EXPECT_FALSE(item->extra.has_value());
  EXPECT_EQ(item->extraGetIntSafe(ExtraType::stPtX, 7), 7);
  item->recSave();
  EXPECT_FALSE(item->rec.extra.has_value());
  item->extraSetInt(ExtraType::stPtX, 3);
  item->extraSetStr(ExtraType::localPath, "/tmp/a");
  EXPECT_EQ(item->extraGetIntSafe(ExtraType::stPtX, 7), 3);
  EXPECT_EQ(item->extraGetStrSafe(ExtraType::localPath), QString("/tmp/a"));
  EXPECT_FALSE(item->extraGetBoolSafe(ExtraType::up));
  EXPECT_TRUE(item->extraRemove(ExtraType::stPtX));
  EXPECT_FALSE(item->extraRemove(ExtraType::stPtX));
}

TEST(ComNoteItem, RecLoadRefusesTextsThatAreNotObjects) {
  EXPECT_EQ(throwsText([] { loaded("[1]", "{}"); }), "RecordNote: \"attr\" is not a JSON object");
  EXPECT_EQ(throwsText([] { loaded("{}", "{bad"); }), "RecordNote: \"content\" is not a JSON object");
  EXPECT_EQ(*loaded("", "null")->data, Json::object());
}

// Two maps alike down to each value's kind (nlohmann's == takes an unsigned 1 for a signed 1)
// and each map's key order.
void expectSameJson(const Json &got, const Json &want, const std::string &at = "$") {
  ASSERT_EQ(got.type(), want.type()) << at;
  if (got.is_object()) {
    ASSERT_EQ(got.size(), want.size()) << at;
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
      ASSERT_EQ(g.key(), w.key()) << at;
      expectSameJson(g.value(), w.value(), at + "." + g.key());
    }
  } else if (got.is_array()) {
    ASSERT_EQ(got.size(), want.size()) << at;
    for (size_t i = 0; i < got.size(); ++i)
      expectSameJson(got[i], want[i], at + "[" + std::to_string(i) + "]");
  } else {
    EXPECT_EQ(got.dump(), want.dump()) << at;
  }
}

// The attribute map a row loads is the one nlohmann's parser gives of its text, also where the
// faster reader cannot read the text (a number beyond 64 bits, a nesting deeper than it goes).
TEST(ComNoteItem, AttributeTextsLoadAsNlohmannReadsThem) {
  const std::string deep = "{\"d\":" + std::string(1100, '[') + std::string(1100, ']') + "}";
  const std::string texts[] = {
      R"({"ver":5,"name":"note 0","mcls":"n","srev":1})",
      R"({"a":1,"b":2,"a":3})",  // a repeated key keeps its first place and its last value
      R"( {"t":[1,-2,3.5,1e2,-0.0,true,false,null,{"x":"\u00e9\n\"q\""}],"s":"í"} )",
      R"({"max":18446744073709551615,"min":-9223372036854775808,"over":18446744073709551616})",
      R"({"e":{},"l":[],"n":{"m":{"k":[[]]}}})",
      "\xef\xbb\xbf{\"bom\":1}",
      deep,
  };
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    const auto item = loaded(text.c_str(), "{}");
    expectSameJson(item->attr, jsonParseLinear(text));
  }
  for (const char *bad : {R"({"a":1}x)", R"({"a":01})", R"({"a":"\x"})", "{\"a\":\"\x01\"}", "\"text\""})
    EXPECT_EQ(throwsText([&] { loaded(bad, "{}"); }), "RecordNote: \"attr\" is not a JSON object") << bad;
}

// A long content text stays text until its map is asked for: a reader of the other keys after
// the model took the root leaves the root unparsed, a save writes the text back unchanged, and
// asking for the map parses the root with the other keys as they are now.
TEST(ComNoteItem, ALongContentTextIsParsedOnlyWhenItsMapIsAskedFor) {
  const std::string root = "{\"u\":1,\"c\":[\"" + std::string(70'000, 'a') + "\"]}";
  const std::string content = "{\"root\":" + root + ",\"qna\":[1]}";
  auto item = loaded("{}", content.c_str());
  ASSERT_TRUE(item->data.storedText());
  EXPECT_EQ(*item->data.storedText(), content);
  item->recSave();
  EXPECT_EQ(item->rec.content->toStdString(), content);

  item->data.rootTaken(Json{{"qna", {1}}});
  EXPECT_FALSE(item->data.storedText());
  item->data.others()["qna"] = Json{2};
  EXPECT_EQ(item->data.keysExcept({"root"}), (Json{{"qna", {2}}}));
  EXPECT_EQ((*item->data)["root"], Json::parse(root));
  EXPECT_EQ((*item->data)["qna"], Json{2});

  auto malformed = loaded("{}", ("{\"root\":" + root).c_str());
  ASSERT_TRUE(malformed->data.storedText());
  EXPECT_EQ(throwsText([&] { (void)*malformed->data; }), "RecordNote: \"content\" is not a JSON object");
}

// A folder's rows are loaded for their names: a short content text stays text as well, and is
// still refused at load when it is not a map, whatever the parser that checks it would refuse.
TEST(ComNoteItem, AShortContentTextIsKeptAsTextYetCheckedAtLoad) {
  const std::string content = R"({"root":{"u":1,"c":["a"]},"n":18446744073709551616,"s":"\u00e9"})";
  auto item = loaded("{}", content.c_str());
  ASSERT_TRUE(item->data.storedText());
  item->recSave();
  EXPECT_EQ(item->rec.content->toStdString(), content);
  EXPECT_EQ((*item->data)["root"], (Json{{"u", 1}, {"c", {"a"}}}));
  EXPECT_FALSE(item->data.storedText());
  for (const char *bad :
       {R"({"a":1,})", R"({"a":"\ud800"})", R"({"a":1} {})", R"({"a":01})", R"({"a":1e400})"})
    EXPECT_EQ(throwsText([&] { loaded("{}", bad); }), "RecordNote: \"content\" is not a JSON object") << bad;
}

// A map of 100,000 keys (and one repeated key), in its text form: an ordered map that finds
// each key by a search through the keys before it takes seconds to read one.
std::string manyKeys(const char *first) {
  std::string s = std::string("{") + first + "\"dup\":1";
  for (int i = 0; i < 100'000; ++i) s += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  return s + ",\"dup\":2}";
}

void expectManyKeys(const Json &m, size_t before) {
  ASSERT_EQ(m.size(), before + 100'001);
  const auto &items = m.get_ref<const Json::object_t &>();
  auto at = [&](size_t i) { return *(items.begin() + std::ptrdiff_t(i)); };
  EXPECT_EQ(at(before).first, "dup");  // its first place, its last value
  EXPECT_EQ(at(before).second, 2);
  EXPECT_EQ(at(before + 1).first, "k0");
  EXPECT_EQ(items.back(), Json::object_t::value_type("k99999", 99999));
}

TEST(ComNoteItem, MapsOfManyKeysLoadFromTheRecordAndThroughEncryption) {
  const std::string attr = manyKeys(R"("name":"n","ver":3,)");
  const std::string content = manyKeys(R"("root":{"u":1,"c":["x"]},)");
  auto item = std::make_shared<TestItem>(noteRecord(attr.c_str(), content.c_str()));
  item->rec.extra = QString::fromStdString(manyKeys(""));
  item->recLoad();
  expectManyKeys(item->attr, 2);
  expectManyKeys(*item->data, 1);
  expectManyKeys(*item->extra, 0);

  // Locked, the stored form is written back as it was read; unlocked, the decrypted map is read.
  const QString cipher = aesEnc(QString::fromStdString(content), "pw");
  const std::string stored = manyKeys(("\"enc\":\"" + cipher.toStdString() + "\",").c_str());
  auto locked = loaded(R"({"name":"n","ver":3,"enc":true})", stored.c_str());
  EXPECT_TRUE(locked->isLocked());
  locked->recSave();
  expectManyKeys(jsonParseLinear(locked->rec.content->toStdString()), 1);
  locked->password = "pw";
  locked->encDecrypt();
  expectManyKeys(*locked->data, 1);
}

TEST(ComNoteItem, JsonGetClearsTheTextsAfterwards) {
  auto item = loaded(R"({"name":"n"})", R"({"root":{"u":1}})");
  const Json j = Json::parse(item->jsonGet().toStdString());
  EXPECT_EQ(j["attr"], R"({"name":"n"})");
  EXPECT_EQ(j["content"], R"({"root":{"u":1}})");
  EXPECT_FALSE(item->rec.attr.has_value());
  EXPECT_FALSE(item->rec.content.has_value());
}

// ---- content ----

// A tree whose text sits two levels below the root, then siblings.
const char *kTree = R"({"root":{"u":1,"c":["Title"],"l":[
    {"u":2,"c":[""],"l":[{"u":3,"c":["deep ",{"ty":"im"},"text"]}]},
    {"u":4,"c":["four"]},{"u":5,"content":["five"]},{"u":6,"c":["six"]}]}})";

TEST(ComNoteItem, LineWalkPreviewsAndSearch) {
  auto item = loaded(R"({"ver":3})", kTree);
  EXPECT_TRUE(item->knowSearch("DEEP TEXT"));
  EXPECT_TRUE(item->knowSearch("fIvE"));
  EXPECT_FALSE(item->knowSearch("seven"));
  EXPECT_EQ(item->contentString(std::nullopt), (QStringList{"Title", "deep text", "four", "five", "six"}));
  EXPECT_EQ(item->contentString(2), (QStringList{"Title", "deep text", "..."}));
  EXPECT_EQ(item->contentLines(3), (QStringList{"Title", "deep text", "four", "five"}));
  EXPECT_EQ(item->contentLines(1), (QStringList{"Title", "", "deep text"}));
  EXPECT_EQ(item->contentLines(99), (QStringList{""}));
  EXPECT_EQ(item->contentListFromLines(std::nullopt, false, 2), (QStringList{"Title", "", "..."}));
}

TEST(ComNoteItem, FlatLinesAndTranslatedText) {
  auto item =
      loaded(R"({"ver":2})",
             R"({"lines":"[{\"u\":1,\"c\":[\"a\"],\"ml\":{\"ko\":[\"가\"]}},{\"u\":2,\"c\":[\"b\"]}]"})");
  EXPECT_TRUE(item->nodeLines()->is_array());  // the text was decoded and kept
  EXPECT_EQ(item->contentString(std::nullopt), (QStringList{"a", "b"}));
  item->ml = "ko";
  EXPECT_EQ(item->contentString(std::nullopt), (QStringList{QString::fromUtf8("가"), "b"}));
  item->ml = "en";  // a translation map without this language: no text
  EXPECT_EQ(item->contentString(std::nullopt), (QStringList{"b"}));
  EXPECT_EQ(loaded("{}", "{}")->contentString(3), (QStringList{""}));
}

TEST(ComNoteItem, DocMigrationOfOldNotes) {
  // The flat list's first item stands for the root; a line with indent 0 opens a level of its
  // own, a line without one belongs to the paragraph above it.
  auto v2 =
      loaded(R"({"ver":2})",
             R"({"lines":[{"u":1,"c":["t"]},{"u":2,"a":{"i":0},"c":["a"]},{"u":3,"c":["b"]}],"scripts":[]})");
  v2->docMigration();
  EXPECT_EQ(v2->attrGetInt(FieldDefInt::ver), 3);
  EXPECT_FALSE(v2->data->contains("lines"));
  const Json &root = (*v2->data)["root"];
  EXPECT_EQ(root["u"], 1);
  ASSERT_EQ(root["l"].size(), 1u);
  EXPECT_EQ(root["l"][0]["c"][0], "a");
  EXPECT_EQ(root["l"][0]["l"][0]["c"][0], "b");
  EXPECT_TRUE(v2->data->contains("scripts"));
  EXPECT_EQ(v2->contentString(std::nullopt), (QStringList{"t", "a", "b"}));

  auto v3 = loaded(R"({"ver":3})", R"({"lines":[{"u":1}],"root":{"u":1}})");
  const Json before = *v3->data;
  v3->docMigration();
  EXPECT_EQ(*v3->data, before);
  auto pkg = loaded(R"({"ver":2})", R"({"lines":[{"u":1}]})", "kg");
  pkg->docMigration();
  EXPECT_TRUE(pkg->data->contains("lines"));

  // A damaged list is refused and the note keeps what it had.
  auto broken = loaded(R"({"ver":2})", R"({"lines":[{"u":1},7]})");
  EXPECT_NE(throwsText([&] { broken->docMigration(); }).find("lines[1]"), std::string::npos);
  EXPECT_EQ(broken->attrGetInt(FieldDefInt::ver), 2);
  EXPECT_TRUE(broken->data->contains("lines"));
}

TEST(ComNoteItem, GeneratedTwoLineDocuments) {
  EXPECT_EQ(ComNoteItem::genRootWith2("T", "x"),
            Json::parse(R"({"u":1,"a":{"p":1},"c":["T"],"l":[{"u":2,"a":{"p":1},"c":["x"]}]})"));
  EXPECT_EQ(ComNoteItem::genLinesWith2("T", "x"),
            Json::parse(R"([{"u":1,"a":{"p":1},"c":["T"]},{"u":2,"a":{"i":0},"c":["x"]}])"));
}

// ---- children ----

TEST(ComNoteItem, ChildrenByNameTypeAndUniqueKey) {
  auto parent = loaded("{}", "{}", "kg");
  int loads = 0;
  ComNoteItem::ifChildLoad = [&loads](Txn, qint64, qint64,
                                      ComNoteItem *) -> QCoro::Task<ComNoteItem::Children> {
    ++loads;
    co_return ComNoteItem::Children{loaded(R"({"name":"a","unique":""})", "{}"),
                                    loaded(R"({"name":"b","unique":"2024"})", "{}", "kg"),
                                    loaded(R"({"name":"c"})", "{}")};
  };
  TxnDb db;
  db.run([&](Txn txn) { return parent->childLoad(txn); });
  db.run([&](Txn txn) { return parent->childLoad(txn); });
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(parent->childGetByNameSafe("b")->getName(), "b");
  EXPECT_EQ(parent->childGetByTypeNameSafe(NoteType::kn, "b"), nullptr);
  EXPECT_NE(parent->childGetByTypeNameSafe(NoteType::kg, "b"), nullptr);
  EXPECT_EQ(parent->childGetByNameSafe("a")->uniqueueGet(), QString("a"));
  EXPECT_EQ(parent->childGetByNameSafe("c")->uniqueueGet(), std::nullopt);
  EXPECT_EQ(db.run([&](Txn txn) { return parent->uniqueuChildGet(txn, "2024"); })->getName(), "b");
  EXPECT_EQ(loads, 2);  // forced reload
  EXPECT_EQ(db.run([&](Txn txn) { return parent->uniqueuChildGet(txn, "c"); }), nullptr);
  ComNoteItem *b = parent->childGetByNameSafe("b");
  EXPECT_TRUE(parent->childRemove(b));
  EXPECT_FALSE(parent->childRemove(b));
  ComNoteItem::ifChildLoad = nullptr;
}

// The list answers whether it holds an item, and where, from an index that every change must
// keep in step: each case changes a list whose index is already made, then every item is asked.
TEST(ItemChildren, HoldsWhatTheListHoldsAfterEveryChange) {
  std::vector<ItemChildren::Ptr> pool;
  for (int i = 0; i < 5; ++i) pool.push_back(loaded("{}", "{}"));
  const ComNoteItem::Children firstThree{pool[0], pool[1], pool[2]};
  struct Case {
    const char *name;
    std::function<void(ItemChildren &)> change;
  };
  const Case cases[] = {
      {"push_back", [&](ItemChildren &l) { l.push_back(pool[3]); }},
      {"insert", [&](ItemChildren &l) { l.insert(l.begin() + 1, pool[4]); }},
      {"erase", [&](ItemChildren &l) { l.erase(l.begin()); }},
      {"insert again, erase the old place",
       [&](ItemChildren &l) {
         l.insert(l.begin(), pool[1]);
         l.erase(l.begin() + 2);
       }},
      {"clear", [](ItemChildren &l) { l.clear(); }},
      {"assign", [&](ItemChildren &l) { l.assign(pool.begin() + 2, pool.end()); }},
      {"eraseIf", [&](ItemChildren &l) { l.eraseIf([&](const auto &c) { return c != pool[1]; }); }},
      {"stableSort",
       [&](ItemChildren &l) { l.stableSort([](const auto &a, const auto &b) { return a > b; }); }},
      {"copied over", [&](ItemChildren &l) { l = ItemChildren(ComNoteItem::Children{pool[4]}); }},
      {"a loaded list",
       [&](ItemChildren &l) {
         l = ComNoteItem::Children{pool[3], pool[0]};
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ItemChildren list(firstThree);
    EXPECT_TRUE(list.holds(pool[0].get()));  // the index is made here
    EXPECT_FALSE(list.holds(pool[4].get()));
    c.change(list);
    for (const ItemChildren::Ptr &item : pool) {
      const auto scanned = std::find(list.begin(), list.end(), item);
      EXPECT_EQ(list.holds(item.get()), scanned != list.end());
      EXPECT_EQ(list.find(item.get()), scanned);  // from where it was last seen
    }
    const ItemChildren copy = list;  // a copy answers the same
    for (const ItemChildren::Ptr &item : pool) EXPECT_EQ(copy.holds(item.get()), list.holds(item.get()));
  }
}

// ---- encryption ----

TEST(NoteEncryption, EncryptSaveLockUnlock) {
  auto item = loaded(R"({"name":"Diary","ver":3})", R"({"root":{"u":1,"c":["secret words"]},"scripts":[1]})");
  item->encDoEncrypt(QString::fromUtf8("암호"));
  item->recSave();
  const Json stored = Json::parse(item->rec.content->toStdString());
  EXPECT_EQ(stored["root"]["c"][0], "Diary");
  EXPECT_EQ(stored["root"]["l"][0]["c"][0], kEncPlaceholder);
  EXPECT_FALSE(item->rec.content->contains("secret"));
  EXPECT_EQ(Json::parse(aesDec(QString::fromStdString(stored["enc"]), "T8").toStdString()),
            Json::parse(R"({"root":{"u":1,"c":["secret words"]},"scripts":[1]})"));

  item->encChangeEncrypted();
  EXPECT_TRUE(item->isLocked());
  EXPECT_FALSE(item->data.has_value());
  EXPECT_FALSE(item->knowSearch("secret"));
  const QString lockedText = *item->rec.content;
  item->recSaveCleanup();
  EXPECT_EQ(item->rec.content, lockedText);  // kept while locked

  // Loading from the record leaves it locked; saving writes the stored form back unchanged.
  auto reloaded = std::make_shared<TestItem>(item->rec);
  reloaded->recLoad();
  EXPECT_TRUE(reloaded->isLocked());
  reloaded->recSave();
  reloaded->recSaveCleanup();
  EXPECT_EQ(*reloaded->rec.content, lockedText);
  EXPECT_TRUE(reloaded->rec.attr.has_value());

  reloaded->password = QString::fromUtf8("암호");
  reloaded->encDecrypt();
  EXPECT_TRUE(reloaded->knowSearch("SECRET"));
  reloaded->encDoDecrypt();
  reloaded->recSave();
  EXPECT_TRUE(reloaded->rec.content->contains("secret words"));
  EXPECT_FALSE(reloaded->attr.contains("enc"));
}

// The right password on plain text that does not read as a note: the error says so and where,
// and quotes none of the text (it is still locked to whoever reads the error in a log).
TEST(NoteEncryption, AnUnreadableDecryptionQuotesNoneOfTheText) {
  const char *const plains[] = {
      "secret words, not JSON",
      R"({"root":{"u":1,"c":["secret words)",
      R"({"root":{"u":1,"c":["secret words"]}} secret words)",
      R"(["secret words"])",
  };
  for (const char *plain : plains) {
    auto item = loaded(R"({"name":"n","ver":3,"enc":true})",
                       Json{{"enc", aesEnc(QString::fromUtf8(plain), "pw").toStdString()}}.dump().c_str());
    item->password = "pw";
    const std::string error = throwsText([&] { item->encDecrypt(); });
    EXPECT_NE(error, "no error") << plain;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    EXPECT_TRUE(item->isLocked()) << plain;
  }
}

TEST(NoteEncryption, AWrongPasswordLeavesTheNoteLocked) {
  auto item = loaded(R"({"name":"n","ver":3})", R"({"root":{"u":1}})");
  item->encDoEncrypt("right");
  item->encChangeEncrypted();
  const auto recordBefore = item->rec.toJson();
  item->password = "wrong";
  bool failed = false;
  try {
    item->encDecrypt();
  } catch (const std::exception &e) {
    failed = true;
    // Bad padding as a rule; a lucky padding yields bytes that are not a JSON object.
    const std::string what = e.what();
    EXPECT_TRUE(what.find("corrupted pad block") != std::string::npos ||
                what.find("parse") != std::string::npos || what.find("JSON") != std::string::npos)
        << what;
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(item->isLocked());
  EXPECT_FALSE(item->password.has_value());
  EXPECT_FALSE(item->data.has_value());
  EXPECT_EQ(item->rec.toJson(), recordBefore);

  // Damaged cipher text fails the same way; the stored text is kept for another try.
  Json stored = Json::parse(item->rec.content->toStdString());
  const std::string enc = stored["enc"];
  stored["enc"] = enc.substr(0, enc.size() - 8) + "AAAAAAA=";
  item->rec.content = QString::fromStdString(stored.dump());
  item->password = "right";
  EXPECT_NE(throwsText([&] { item->encDecrypt(); }).find("corrupted pad block"), std::string::npos);
  EXPECT_TRUE(item->isLocked());
  item->recSave();
  EXPECT_EQ(Json::parse(item->rec.content->toStdString()), stored);
}

TEST(NoteEncryption, VersionTwoNotesMoveToALineTreeWhenUnlocked) {
  auto item = loaded(R"({"name":"old","ver":2})", R"({"lines":[{"u":1,"c":["x"]}]})");
  item->encDoEncrypt("pw");
  item->encChangeEncrypted();
  const Json stored = Json::parse(item->rec.content->toStdString());
  ASSERT_TRUE(stored.contains("lines"));
  EXPECT_EQ(stored["lines"][1]["c"][0], kEncPlaceholder);

  item->password = "pw";
  item->encDecrypt();
  EXPECT_EQ(item->attrGetInt(FieldDefInt::ver), 3);
  EXPECT_TRUE(item->data->contains("root"));
  item->recSave();
  EXPECT_TRUE(Json::parse(item->rec.content->toStdString()).contains("root"));
}

TEST(NoteEncryption, AStoredFormWithoutCipherTextOpensWithTheRecoveryNote) {
  auto item = loaded(R"({"name":"lost","ver":3,"enc":true})", R"({"root":{"u":1,"c":["lost"]}})");
  EXPECT_TRUE(item->isLocked());
  item->password = "pw";
  item->encDecrypt();
  EXPECT_FALSE(item->attrGetBool(FieldDefBool::enc));
  EXPECT_EQ((*item->data)["root"]["l"][0]["c"][0], kEncRecoverPlaceholder);
}

}  // namespace
