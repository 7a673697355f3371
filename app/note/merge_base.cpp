#include "app/note/merge_base.h"

void MergeBase::keep(ItemContent content) {
  written_ = QString();
  content_ = content ? std::move(content) : ItemContent(Json::object());
}

void MergeBase::keepWritten(QString text) {
  content_.reset();  // the tree of an older version is not held beside the text
  written_ = std::move(text);
}

const Json &MergeBase::map() {
  if (!written_.isNull()) {
    content_.setStored(written_.toStdString());
    written_ = QString();
  }
  return *content_;
}
