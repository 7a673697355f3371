#include "app/club/club_items.h"

Club::Club(ClubItem record) : item(std::move(record)) {
  for (BoardItem &b : item.boardList) boards.push_back(std::make_shared<BoardItem>(std::move(b)));
  item.boardList.clear();
}

Json Club::boardOrder() const {
  Json order = Json::array();
  for (const BoardPtr &b : boards) order.push_back(b->uid);
  return order;
}

int Club::indexOf(const BoardItem *board) const {
  for (size_t i = 0; i < boards.size(); ++i)
    if (boards[i].get() == board) return int(i);
  return -1;
}
