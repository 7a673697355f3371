#pragma once
// The block views the editor builds: both grid generations, the paper block and the mind-map block.
// Other kinds are left to the group's notice.
#include "vxedit/views/group.h"

VxeBlockFactory vxeBlockViews();
