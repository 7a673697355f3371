#pragma once
// What every start of the application core installs for the chat: the core's chat steps (the
// rooms loaded from the database, the room list after each login), the chat tab's body and the
// opening of a room from the main screen.

/// Called once per core start, before the core runs.
void chatCoreInstall();
