#include "vxdoc/records/doc_change.h"

#include <algorithm>

bool DocLineSet::add(VxeLine *line) {
  if (!line || contains(line)) return false;
  lines_.push_back(line);
  if (seen_)
    seen_->insert(line);
  else if (lines_.size() > kListed)
    seen_.emplace(lines_.begin(), lines_.end());
  return true;
}

bool DocLineSet::contains(const VxeLine *line) const {
  if (seen_) return seen_->count(const_cast<VxeLine *>(line)) > 0;
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void DocLineSet::clear() {
  lines_.clear();
  seen_.reset();
}

bool DocChange::empty() const {
  return content.empty() && attrs.empty() && added.empty() && removed.empty() && moved.empty() &&
         parents.empty() && !selection;
}

void DocChange::clear() {
  for (DocLineSet *s : {&content, &attrs, &added, &removed, &moved, &parents}) s->clear();
  selection.reset();
}

void DocChange::merge(const DocChange &other) {
  auto into = [](DocLineSet &to, const DocLineSet &from) {
    for (VxeLine *l : from) to.add(l);
  };
  into(content, other.content);
  into(attrs, other.attrs);
  into(added, other.added);
  into(removed, other.removed);
  into(moved, other.moved);
  into(parents, other.parents);
  if (other.selection) selection = other.selection;
}
