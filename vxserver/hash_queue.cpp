#include "vxserver/hash_queue.h"

#include "vxserver/services.h"

namespace vxserver {

HashQueue::Place HashQueue::admit(const std::string &caller, int maxForCaller) {
  {
    std::lock_guard lock(mutex_);
    int &mine = perCaller_[caller];
    if (total_ >= maxTotal_ || mine >= maxForCaller) {
      if (mine == 0) perCaller_.erase(caller);
      throw ApiError("serverBusy", "the server is busy with other sign-ins; try again in a moment");
    }
    ++mine;
    ++total_;
  }
  // The deleter releases the place wherever the last copy of the work that held it goes.
  return Place(static_cast<const void *>(this), [this, caller](const void *) { leave(caller); });
}

int HashQueue::queued() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void HashQueue::leave(const std::string &caller) {
  std::lock_guard lock(mutex_);
  --total_;
  const auto it = perCaller_.find(caller);
  if (it != perCaller_.end() && --it->second <= 0) perCaller_.erase(it);
}

}  // namespace vxserver
