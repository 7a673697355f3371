#include "app/club/post_controller.h"

namespace {
ControllerOpt postOpt() {
  ControllerOpt opt;
  opt.useVx = false;
  opt.initScrollOffset = 0;
  opt.caretOffset = 0;
  return opt;
}
}  // namespace

PostController::PostController(VxeDocUi *doc, BoardItem board, BoardPostItem post)
    : VxeController(doc, InterfaceMode::mouse, postOpt()), board(std::move(board)), post(std::move(post)) {}

void PostController::init() {
  lineBandShow = false;
  markingHide = true;
}
