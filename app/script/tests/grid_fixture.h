#pragma once
// A note document holding one legacy grid, with the engine bound to it. Content lines have
// the uid 100 + 10 * row + column; the line below the grid is uid 2.
#include <gtest/gtest.h>

#include <QStringList>

#include "app/script/my_lua.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/lines/doc_ui.h"

inline Json gridCellMap(int r, int c, const QString &text) {
  Json content = {{"u", 100 + 10 * r + c}, {"a", {{"p", 1}}}, {"c", Json::array({text.toStdString()})}};
  return {{"u", 1000 + 10 * r + c}, {"a", {{"p", 1}, {"doc", "num"}}}, {"c", {"c"}}, {"l", {content}}};
}

/// A root map with a grid of `texts` (rows of cells) and a plain line after it.
inline Json gridRootMap(const std::vector<QStringList> &texts, int gridHeader = 0) {
  Json rows = Json::array();
  for (int r = 0; r < int(texts.size()); ++r) {
    Json cells = Json::array();
    for (int c = 0; c < texts[size_t(r)].size(); ++c) cells.push_back(gridCellMap(r, c, texts[size_t(r)][c]));
    rows.push_back({{"u", 500 + r}, {"a", {{"p", 1}}}, {"c", {"r"}}, {"l", cells}});
  }
  Json blockAttr = {{"p", 1}, {"blk", "grid"}};
  if (gridHeader) blockAttr["gridHeader"] = gridHeader;
  Json block = {{"u", 3}, {"a", blockAttr}, {"c", {""}}, {"l", rows}};
  Json plain = {{"u", 2}, {"a", {{"p", 1}}}, {"c", {"plain"}}};
  return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {"name"}}, {"l", {block, plain}}};
}

class GridScriptTest : public ::testing::Test {
 protected:
  void load(const std::vector<QStringList> &texts, int gridHeader = 0) {
    doc = std::make_unique<VxeDocUi>();
    doc->initRoot(gridRootMap(texts, gridHeader));
  }
  void SetUp() override {
    lua.init();
    load({{"1", "2", ""}, {"3", "4", ""}});
  }
  // Evaluates `text` for the line `uid`.
  std::optional<QString> eval(qint64 uid, const QString &text) {
    lua.set(MyLuaNote{doc.get(), nullptr}, doc->rootSubDoc(), uid);
    return lua.expression(text);
  }
  QString errorOf(qint64 uid, const QString &text) {
    try {
      eval(uid, text);
    } catch (const std::exception &e) {
      return QString::fromUtf8(e.what());
    }
    return "(no error)";
  }
  QString textOf(qint64 uid) { return doc->rootSubDoc()->lineByUid(uid)->text(); }

  // The time budget is far beyond what the instruction and memory caps allow, so that on a
  // loaded machine those caps, not the clock, end a run (the time budget has its own test).
  MyLua lua{LuaLimits{2'000'000, std::chrono::minutes(2), 32u << 20}};
  std::unique_ptr<VxeDocUi> doc;
};
