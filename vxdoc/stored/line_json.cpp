// Reading a line map again into a line that is in use: undo snapshots and their records.
#include <string>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxdoc/stored/read_error.h"

void VxeLine::snapshotRestore(const Json &map) {
  auto attached = [this](bool enter) {
    if (!inTree_) return;
    for (auto *list : {&side().cmts, &side().widgets})
      if (*list)
        for (VxeLine *l : **list) enter ? l->treeAttach() : l->treeDetach();
    if (VxeLine *d = desc()) enter ? d->treeAttach() : d->treeDetach();
  };
  attached(false);
  // The comment, floating-object and description lines the map names again are re-read into
  // the same objects (VxeDoc::lineNew), so restoring makes no new lines.
  auto keepAttached = [this](bool keep) {
    for (auto *list : {&side().cmts, &side().widgets})
      if (*list)
        for (VxeLine *l : **list) keep ? subDoc->lineKeep(l) : void(subDoc->lineKept(l->uid));
    if (VxeLine *d = desc()) keep ? subDoc->lineKeep(d) : void(subDoc->lineKept(d->uid));
  };
  keepAttached(true);
  // What the line holds now comes back when the map fails to read.
  AttrMap attr = std::move(attr_);
  Content content = std::move(content_);
  CharIds ids = std::move(ids_);
  std::unique_ptr<LineSide> oldSide = std::move(side_);  // with the description line
  bool para = isPara_;
  qint64 oldUid = uid;
  auto clear = [this] {
    attr_ = AttrMap();
    content_.clear();
    ids_.clear();
    side_.reset();
  };
  clear();
  try {
    initJson(&map, {}, false);
  } catch (...) {
    if (desc()) desc()->treeDetach();
    clear();
    attr_ = std::move(attr);
    content_ = std::move(content);
    ids_ = std::move(ids);
    side_ = std::move(oldSide);
    isPara_ = para;
    uid = oldUid;
    keepAttached(false);
    attached(true);
    ownLenRefresh();
    throw;
  }
  // The uid table finds a line through the uid it holds: a new one is looked up anew.
  if (inTree_ && uid != oldUid) subDoc->uidMapRebuild();
  // The evaluated expressions are the note layer's and stay with the line whatever the map says.
  if (oldSide && oldSide->expressionSaves) sideEdit().expressionSaves = std::move(oldSide->expressionSaves);
  if (inTree_)
    for (auto *list : {&side().cmts, &side().widgets})
      if (*list)
        for (VxeLine *l : **list) l->treeAttach();
  ownLenRefresh();
  doc()->listsTouch(this, true);
  subDoc->changeMark();
}
