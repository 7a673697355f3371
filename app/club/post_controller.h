#pragma once
// The controller of a post's editor: a plain editor controller that also knows the board and
// the post, which the insert-file dialog uploads a post's files under. It shows no focus band
// and no marks of recently modified lines.
#include "app/club/club_items.h"
#include "vxedit/controller/controller.h"

class PostController : public VxeController {
  Q_OBJECT
 public:
  PostController(VxeDocUi *doc, BoardItem board, BoardPostItem post);
  void init();

  BoardItem board;
  BoardPostItem post;
};
