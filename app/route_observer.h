#pragma once
// The route observer of the application's navigator: every page route shown (pushed, or shown
// again when the one above it closes) first has the main screen save the note it shows, then
// becomes the open-notes holder's `routeName`.
class AppNavigator;

void routeObserve(AppNavigator *navigator);
