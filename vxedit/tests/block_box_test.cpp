#include <gtest/gtest.h>

#include "cobase/json.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxedit/blocks/block_box.h"
#include "vxedit/controller/tunnel.h"

namespace {

struct DarkBoxHost : VxeTunnel {
  bool isDark() override { return true; }
};

struct BlockBox : ::testing::Test {
  VxeDoc doc;
  void TearDown() override { VxeTunnel::install(nullptr); }
  /// A block line (uid 10) with `attrs`, inside `boxes` legacy boxes.
  const VxeLine &block(const Json &attrs, int boxes = 0) {
    Json a = attrs;
    a["blk"] = "grid2";
    Json line{{"u", 10},
              {"a", a},
              {"c", Json::array({""})},
              {"l", Json::array({Json{{"u", 11}, {"c", Json::array({"x"})}}})}};
    for (int i = 0; i < boxes; ++i)
      line = Json{{"u", 20 + i}, {"c", Json::array({""})}, {"l", Json::array({line})}};
    doc.initRoot(Json{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array({line})}}, false);
    // Legacy boxes are converted at load; the ones an open document still has are made after.
    for (int i = 0; i < boxes; ++i) doc.lineByUid(20 + i)->attrSetStr(LineAttr::blk, "box");
    return *doc.lineByUid(10);
  }
};

TEST_F(BlockBox, ModesAndColoursByTheHostsMode) {
  struct Row {
    const char *name;
    bool dark;
    Json attrs;
    int boxes;
    QRgb bd, fill;
  };
  const Row rows[] = {
      {"nothing", false, Json::object(), 0, 0, 0},
      {"auto border light is transparent", false, {{"blockBdTy", 1}}, 0, 0, 0},
      {"auto border dark level 1", true, {{"blockBdTyDark", 1}}, 0, 0xFF448AFF, 0},
      {"auto fill light level 1", false, {{"blockFillTy", 1}}, 0, 0, 0xFFFFF9DF},
      {"auto fill dark is transparent", true, {{"blockFillTyDark", 1}}, 0, 0, 0},
      {"custom border without colour", false, {{"blockBdTy", 2}}, 0, 0xFF448AFF, 0},
      {"custom fill without colour", false, {{"blockFillTy", 2}}, 0, 0, 0},
      {"custom colours",
       false,
       {{"blockBdTy", 2}, {"blockBdCr", "#ff0000"}, {"blockFillTy", 2}, {"blockFillCr", "#00ff00"}},
       0,
       0xFFFF0000,
       0xFF00FF00},
      {"dark reads its twins only", true, {{"blockBdTy", 2}, {"blockFillTy", 2}}, 0, 0, 0},
      {"unknown mode: on but transparent", false, {{"blockBdTy", 7}}, 0, 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    VxeTunnel::install(r.dark ? std::make_unique<DarkBoxHost>() : nullptr);
    const GridAttr g = gridAttr(block(r.attrs, r.boxes));
    EXPECT_EQ(g.bdCr.rgba(), r.bd);
    EXPECT_EQ(g.fillCr.rgba(), r.fill);
  }
  EXPECT_EQ(gridAttr(block({{"blockBdTy", 7}})).bdTy, 7);
}

TEST_F(BlockBox, AutomaticColoursFollowTheNestingLevel) {
  VxeTunnel::install(std::make_unique<DarkBoxHost>());
  const QRgb want[] = {0xFF448AFF, 0xC8F19EC2, 0xC85F9284, 0xC8FFF799, 0xFF448AFF};
  for (int boxes = 0; boxes < 5; ++boxes)
    EXPECT_EQ(gridAttr(block({{"blockBdTyDark", 1}}, boxes)).bdCr.rgba(), want[boxes]) << boxes;
  VxeTunnel::install(nullptr);
  EXPECT_EQ(gridAttr(block({{"blockFillTy", 1}}, 1)).fillCr.rgba(), 0xFFBCF8FCu);
}

TEST_F(BlockBox, ADottedBorderDashesFiveAndFive) {
  EXPECT_FALSE(gridAttr(block({{"blockBdTy", 2}})).dash);
  const GridAttr g = gridAttr(block({{"blockBdTy", 2}, {"blockBdDotted", "y"}}));
  ASSERT_TRUE(g.dash);
  EXPECT_EQ(*g.dash, (std::array<qreal, 2>{5, 5}));
}

TEST_F(BlockBox, OnlyACustomCellFillGivesACellColour) {
  struct Row {
    Json attrs;
    std::optional<QRgb> color;
  };
  const Row rows[] = {{Json::object(), std::nullopt},
                      {{{"cellFillTy", 1}}, std::nullopt},
                      {{{"cellFillTy", 2}}, 0x01000000},
                      {{{"cellFillTy", 2}, {"cellFillCr", "#123456"}}, 0xFF123456}};
  for (const Row &r : rows) {
    const VxeLine &l = block(r.attrs);
    const std::optional<QColor> c = cellColor(l);
    EXPECT_EQ(c ? std::optional(c->rgba()) : std::nullopt, r.color) << r.attrs.dump();
  }
}

TEST_F(BlockBox, SortingKeepsTheHeaderFirstAndADescriptionLast) {
  auto row = [](qint64 uid, std::vector<std::string> cells) {
    Json r{{"u", uid}, {"c", Json::array({""})}, {"l", Json::array()}};
    qint64 c = uid * 10;
    for (const std::string &t : cells) r["l"].push_back(Json{{"u", c++}, {"c", Json::array({t})}});
    return r;
  };
  const Json table{{"u", 2},
                   {"c", Json::array({""})},
                   {"l", Json::array({row(3, {"Name", "n"}), row(4, {"banana", "2"}), row(5, {"Apple", "1"}),
                                      row(6, {"cherry"}), row(7, {"apple", "3"}), row(8, {})})}};
  doc.initRoot(Json{{"u", 1}, {"c", Json::array({""})}, {"l", Json::array({table})}}, false);
  std::vector<VxeLine *> rows(doc.lineByUid(2)->children().begin(), doc.lineByUid(2)->children().end());
  auto uids = [](const std::vector<VxeLine *> &ls) {
    std::vector<qint64> out;
    for (const VxeLine *l : ls) out.push_back(l->uid);
    return out;
  };
  EXPECT_EQ(uids(childrenSort(rows, 0, false)),
            (std::vector<qint64>{3, 5, 7, 4, 6, 8}));  // "Apple" = "apple"
  EXPECT_EQ(uids(childrenSort(rows, 0, true)), (std::vector<qint64>{3, 6, 4, 5, 7, 8}));
  EXPECT_EQ(uids(childrenSort(rows, 1, false)),
            (std::vector<qint64>{3, 6, 5, 4, 7, 8}));              // no cell: the empty key
  EXPECT_EQ(uids(rows), (std::vector<qint64>{3, 4, 5, 6, 7, 8}));  // the input is left as it was
  EXPECT_EQ(uids(childrenSort({rows[0]}, 0, false)), (std::vector<qint64>{3}));
}

}  // namespace
