#pragma once
// The generated stored note the document benchmarks load: paragraphs of words with bold and
// coloured runs, inline attachments, numbered groups and nested lists, with character ids.
#include <random>
#include <string>

#include <QString>

#include "cobase/json.h"

struct NoteGen {
  std::mt19937 rng{7};
  qint64 uid = 1, charId = 1;
  int lines = 0;
  bool rich = true;
  int target = 10'000;  // lines

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  std::string words(int n) {
    static const char *w[] = {"note", "meeting", "idea", "plan", "review", "draft", "한글", "list", "item"};
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + w[pick(9)];
    return s;
  }

  Json line(int depth) {
    Json c = Json::array();
    int positions = 0;
    auto text = [&](int n) {
      std::string t = words(n);
      c.push_back(t);
      positions += QString::fromStdString(t).size();
    };
    if (rich) {
      text(2 + pick(3));
      c.push_back({{"ty", "fb"}, {"v", "b"}});
      text(2);
      c.push_back({{"ty", "fb"}, {"v", ""}});
      if (pick(3) == 0) {
        c.push_back({{"ty", "im"},
                     {"itype", "attach"},
                     {"id", "g1." + std::to_string(pick(1000))},
                     {"ow", 640},
                     {"oh", 480},
                     {"scale", 0.3}});
        ++positions;
      }
      if (pick(4) == 0) {
        c.push_back({{"ty", "fc"}, {"v", "#ff0000"}});
        text(3);
        c.push_back({{"ty", "fc"}, {"v", ""}});
      }
      text(3 + pick(6));
    } else {
      text(7);
    }
    Json ids = Json::array();
    for (int i = 0; i < positions; ++i) ids.push_back(++charId);
    Json a = {{"p", 1}, {"m", 1'700'000'000 + pick(100000)}};
    if (rich && pick(10) == 0) a["t"] = "num";
    Json j = {{"u", ++uid}, {"a", a}, {"c", c}};
    if (rich) j["ids"] = ids;
    ++lines;
    if (depth < 4 && lines < target && pick(3) == 0) {
      Json kids = Json::array();
      for (int n = 1 + pick(4); n > 0 && lines < target; --n) kids.push_back(line(depth + 1));
      j["l"] = kids;
    }
    return j;
  }

  Json root() {
    Json kids = Json::array();
    while (lines < target) kids.push_back(line(0));
    return {{"u", 1}, {"a", {{"p", 1}}}, {"c", {""}}, {"l", kids}};
  }
};
