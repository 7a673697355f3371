#pragma once
// The records of the club area. Each wrapper holds one server record; two wrappers denote the
// same club, board, post or comment only when they are the same object. A club's boards are
// wrapped one by one, so the board settings can reorder them and change one in place while the
// board panel keeps pointing at the same board.
#include <memory>
#include <vector>

#include "vxproto/msg_club.h"

struct Club {
  ClubItem item;  // its boardList is moved into `boards`
  std::vector<std::shared_ptr<BoardItem>> boards;
  explicit Club(ClubItem record);
  /// The board uids in their order, for the attribute "boardOrder".
  Json boardOrder() const;
  /// The index of `board` in `boards`, or -1.
  int indexOf(const BoardItem *board) const;
};

using ClubPtr = std::shared_ptr<Club>;
using BoardPtr = std::shared_ptr<BoardItem>;
using PostPtr = std::shared_ptr<BoardPostItem>;
using CmtPtr = std::shared_ptr<BoardCmtItem>;

/// Each record in a wrapper of its own.
template <class Item>
std::vector<std::shared_ptr<Item>> wrapAll(const std::vector<Item> &records) {
  std::vector<std::shared_ptr<Item>> out;
  for (const Item &r : records) out.push_back(std::make_shared<Item>(r));
  return out;
}
