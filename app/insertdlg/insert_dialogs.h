#pragma once
// Puts the insert dialogs of this folder into the note controllers' and the editor bridge's
// dialog slots (`NoteDialogs`), over the note host's context. Called at every core start.
void insertDialogsInstall();
