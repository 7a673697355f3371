// The document tree: counters, factories, children and sub-documents.
#include <gtest/gtest.h>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"

namespace {

// A document of its own kind: every line and sub-document it makes must be of that kind.
class NoteLine : public VxeLine {
 public:
  using VxeLine::VxeLine;
  int inits = 0;
  void initLine() override { ++inits; }
};

class NoteSubDoc : public VxeSubDoc {
 public:
  using VxeSubDoc::VxeSubDoc;
};

class NoteDoc : public VxeDoc {
 public:
  VxeLine *lineAlloc(VxeSubDoc *sd) override { return lineArena().make<NoteLine>(sd); }
  std::unique_ptr<VxeSubDoc> subDocGen(qint64 id) override { return std::make_unique<NoteSubDoc>(id, this); }
};

// In the writer's own form (key order, "a" always, no ids on comment and floating lines).
const char *kTree = R"({"u": 1, "a": {"p": 1}, "c": [""], "ids": [], "l": [
    {"u": 2, "a": {"p": 1},
     "cmts": [{"u": 3, "a": {"p": 1}, "c": ["c"]}],
     "widgets": [{"u": 4, "a": {"p": 1}, "c": [], "l": [{"u": 5, "a": {}, "c": []}]}],
     "c": ["ab"], "ids": [2, 3],
     "l": [{"u": 40, "a": {}, "c": ["x"], "ids": [5]}]},
    {"u": 6, "a": {"p": 1}, "desc": {"u": 7, "a": {"p": 1}, "c": ["d"], "ids": [6]}, "c": [], "ids": []}]})";

TEST(DocTree, NewDocument) {
  VxeDoc doc;
  EXPECT_TRUE(doc.root()->children().empty());
  EXPECT_EQ(doc.root()->lineCount(), 0);
  EXPECT_EQ(doc.charIdCnt, 1);
  EXPECT_FALSE(doc.root()->textCounted());
  EXPECT_EQ(doc.root()->charIdGen(), 2);
  EXPECT_EQ(doc.rootSubDoc()->genUid(), 2);
}

TEST(DocTree, LineAddOnTheRootOfANewDocument) {
  VxeDoc doc;
  VxeLine *line = doc.root()->lineAdd(true);
  EXPECT_EQ(line->uid, 2);
  EXPECT_EQ(line->attr(), Json::parse(R"({"p": 1})"));
  EXPECT_TRUE(line->content().empty());
  EXPECT_TRUE(line->ids().empty());
  EXPECT_EQ(line->parent(), doc.root());
  VxeLine *plain = doc.root()->lineAdd(false, 9);
  EXPECT_EQ(plain->uid, 9);
  EXPECT_EQ(plain->attr(), Json::object());
  VxeLine *caption = line->lineAdd(true, {}, LineType::desc);
  EXPECT_EQ(line->desc(), caption);
  EXPECT_EQ(caption->parent(), line);
  EXPECT_TRUE(line->children().empty());
}

TEST(DocTree, ChildrenAddPositions) {
  struct Case {
    int pos;
    std::vector<qint64> order;
  } cases[] = {{3, {2, 3, 9}}, {2, {2, 3, 9}}, {0, {9, 2, 3}}, {1, {2, 9, 3}}, {-1, {2, 3, 9}}};
  for (const Case &c : cases) {
    VxeDoc doc;
    doc.root()->lineAdd(true);
    doc.root()->lineAdd(true);
    VxeLine *extra = doc.lineNew(doc.rootSubDoc(), nullptr, 9);
    doc.root()->childrenAdd(extra, c.pos);
    EXPECT_EQ(doc.root()->childrenIds(), c.order) << c.pos;
    EXPECT_EQ(extra->parent(), doc.root());
  }
  VxeDoc doc;
  VxeLine *extra = doc.lineNew(doc.rootSubDoc(), nullptr, 9);
  EXPECT_THROW(doc.root()->childrenAdd(extra, 2), std::out_of_range);
  EXPECT_TRUE(doc.root()->children().empty());
}

TEST(DocTree, RemovingTheOnlyChild) {
  VxeDoc doc;
  VxeLine *line = doc.root()->lineAdd(true);
  doc.root()->childrenRemove(line);
  EXPECT_EQ(doc.root()->childrenCount(), 0);
  EXPECT_EQ(doc.root()->childrenIds(), std::nullopt);
  EXPECT_EQ(line->parent(), doc.root());
}

// An index outside the children used to erase past the end of the list.
TEST(DocTree, RemovingAtAnIndexOutsideTheChildrenFails) {
  VxeDoc doc;
  VxeLine *a = doc.root()->lineAdd(true);
  for (int index : {1, 5, -1}) EXPECT_THROW(doc.root()->childrenRemoveAt(index), std::out_of_range) << index;
  EXPECT_EQ(doc.root()->children().toVector(), std::vector<VxeLine *>{a});
  doc.root()->childrenRemoveAt(0);
  EXPECT_TRUE(doc.root()->children().empty());
}

TEST(DocTree, CharIdLists) {
  VxeDoc doc;
  VxeLine *line = doc.root()->lineAdd(true);
  line->charIdListFill(0, 3);
  EXPECT_EQ(line->ids(), (std::vector<qint64>{2, 3, 4}));
  line->charIdListFill(1, 1);
  EXPECT_EQ(line->ids(), (std::vector<qint64>{2, 5, 3, 4}));
  line->charIdListAutoFill(2);
  EXPECT_EQ(line->ids(), (std::vector<qint64>{2, 5}));
  line->charIdListAutoFill(3);
  EXPECT_EQ(line->ids(), (std::vector<qint64>{2, 5, 6}));
}

TEST(DocTree, LoadedTreeShape) {
  NoteDoc doc;
  doc.initRoot(Json::parse(kTree));
  VxeLine *a = doc.root()->children()[0];
  EXPECT_NE(dynamic_cast<NoteLine *>(doc.root()), nullptr);
  EXPECT_NE(dynamic_cast<NoteSubDoc *>(doc.rootSubDoc()), nullptr);
  for (VxeLine *l : {a, a->side().cmts->front(), a->side().widgets->front(),
                     a->side().widgets->front()->children()[0], doc.root()->children()[1]->desc()})
    EXPECT_NE(dynamic_cast<NoteLine *>(l), nullptr) << l->uid;
  EXPECT_EQ(a->side().widgets->front()->parent(), a);
  EXPECT_TRUE(a->side().widgets->front()->isFloating);
  EXPECT_FALSE(a->side().widgets->front()->textCounted());
  EXPECT_EQ(doc.rootSubDoc()->uidCnt, 40);
  EXPECT_EQ(doc.rootSubDoc()->genUid(), 41);
  // The comment line, stored without ids, draws its fresh one once every stored id is read.
  EXPECT_EQ(doc.charIdCnt, 7);
  EXPECT_EQ(a->side().cmts->front()->ids(), std::vector<qint64>{7});
  EXPECT_FALSE(doc.root()->textCounted());
  // The root and the lines walked get the hook; comment and floating lines are not walked.
  EXPECT_EQ(static_cast<NoteLine *>(a)->inits, 1);
  EXPECT_EQ(static_cast<NoteLine *>(a->side().cmts->front())->inits, 0);
}

TEST(DocTree, RoundTripWithIds) {
  VxeDoc doc;
  Json stored = Json::parse(kTree);
  doc.initRoot(stored);
  EXPECT_EQ(doc.jsonGetRoot(true).dump(), stored.dump());
  VxeDoc again;
  again.initRoot(doc.jsonGetRoot(true));
  EXPECT_EQ(again.jsonGetRoot(true), stored);
}

TEST(DocTree, RootLosesItsIndent) {
  VxeDoc doc;
  doc.initRoot(Json::parse(R"({"u": 1, "a": {"i": 0}, "c": [""]})"));
  EXPECT_EQ(doc.root()->attr(), Json::parse(R"({"p": 1})"));
  EXPECT_TRUE(doc.root()->isPara());
}

TEST(DocTree, SubDocGet) {
  VxeDoc doc;
  EXPECT_EQ(doc.subDocGet(0), doc.rootSubDoc());
  try {
    doc.subDocGet(5);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "invalid subDoc ID[5]");
  }
}

Json dayRoot(const char *text) {
  return Json{
      {"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", {{{"u", 2}, {"a", {{"p", 1}}}, {"c", {text}}}}}};
}

TEST(DocTree, SubDocReplaceKeepsBothPlaces) {
  NoteDoc doc;
  doc.root()->lineAdd(true);
  std::vector<VxeSubDoc *> days;
  for (const char *t : {"mon", "tue", "wed"})
    days.push_back(doc.subDocAdd(doc.root(), dayRoot(t), t[0] == 'w'));
  EXPECT_EQ(doc.subDocs, days);
  EXPECT_EQ(days[1]->root->parent(), doc.root());
  EXPECT_EQ(days[1]->root->subDoc, days[1]);
  EXPECT_EQ(days[1]->root->children()[0]->subDoc, days[1]);

  VxeSubDoc *last = doc.subDocReplace(days[2], dayRoot("WED"));
  ASSERT_EQ(doc.subDocs.size(), 3u);
  EXPECT_EQ(doc.subDocs[2], last);
  EXPECT_EQ(last->id, 4);
  EXPECT_TRUE(last->useEndLine);
  EXPECT_EQ(doc.root()->children()[3], last->root);

  VxeSubDoc *first = doc.subDocReplace(days[0], dayRoot("MON"));
  EXPECT_EQ(doc.subDocs[0], first);
  EXPECT_FALSE(first->useEndLine);
  EXPECT_EQ(doc.root()->children()[1], first->root);
  EXPECT_NE(dynamic_cast<NoteSubDoc *>(first), nullptr);
  // The main tree contains every line (the main note's end line too); uids repeat across
  // sub-documents.
  EXPECT_EQ(doc.root()->lineCount(), 8);
}

TEST(DocTree, FailedSubDocAddChangesNothing) {
  VxeDoc doc;
  doc.root()->lineAdd(true);
  EXPECT_THROW(doc.subDocAdd(doc.root(), Json::parse(R"({"u": 1, "c": [], "l": [{"u": 2}]})"), true),
               std::runtime_error);
  EXPECT_TRUE(doc.subDocs.empty());
  EXPECT_EQ(doc.subDocIdCnt, 1);
  EXPECT_EQ(doc.root()->childrenCount(), 1);
}

TEST(DocTree, SetRootKeepsTheLinesOwnSubDocument) {
  VxeDoc note;
  note.initRoot(Json::parse(kTree));
  VxeLine *comment = note.root()->children()[0]->side().cmts->front();
  VxeDoc view;
  view.setRoot(comment);
  EXPECT_EQ(view.root(), comment);
  EXPECT_EQ(comment->subDoc, note.rootSubDoc());
  EXPECT_FALSE(view.rootSubDoc()->useEndLine);
}

}  // namespace
