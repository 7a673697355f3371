#pragma once
// How many boxes the hosts have laid out again since the start, counted where a host lays out
// what was marked dirty. A layout below a box need not reach it (a child whose size stayed is
// laid out alone), so whatever is kept from where descendants were laid out keys on this count
// rather than on its own box's layouts.
#include <QtGlobal>

quint64 renderLayoutsDone();
