#include "app/note/share.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

#include "app/note/note_data.h"
#include "app/note/note_edit.h"

namespace {
Share *&slot() {
  static Share *share = nullptr;
  return share;
}
}  // namespace

NoteData *NoteDataBulk::noteCur() const {
  if (notes_.empty()) return nullptr;
  if (index_ < 0 || index_ >= int(notes_.size()))
    throw std::out_of_range("open notes: current index out of range");
  return notes_[size_t(index_)];
}

void NoteDataBulk::put(NoteData *data) {
  if (!notes_.empty()) {
    notes_[size_t(index_)] = data;
    return;
  }
  notes_.push_back(data);
  index_ = int(notes_.size()) - 1;
}

void NoteDataBulk::remove(NoteData *data) {
  const auto at = std::find(notes_.begin(), notes_.end(), data);
  if (at == notes_.end()) return;
  const int removed = int(at - notes_.begin());
  notes_.erase(at);
  // The current position stays on the same note, or on the last one when that one went.
  if (removed < index_ || index_ >= int(notes_.size())) index_ = std::max(0, index_ - 1);
}

Share::Share() {
  slot() = this;
}

Share::~Share() {
  if (slot() == this) slot() = nullptr;
}

Share *Share::g() {
  return slot();
}

QCoro::Task<bool> Share::saveCur() {
  NoteData *data = noteCur();
  if (!data) co_return false;
  NoteItem *saved = co_await data->doSaveSyncFinish(false);
  co_return saved != nullptr;
}
