#pragma once
// Note encryption as the note screen drives it: unlocking a locked note with a typed password,
// locking an unlocked one, changing the password, and turning encryption on or off. The
// password lives only in the note item, never in the database.
#include <QObject>
#include <QPoint>
#include <QString>

#include "vxnote/note_item.h"

class NoteScreenHost;

enum class EncUnlock { opened, invalidPassword, broken };

/// Puts `password` into the note and decrypts its stored content. A wrong password
/// ("corrupted pad block", or a decryption that does not read as a note) answers
/// invalidPassword, any other failure broken; either way the
/// password is dropped and the note stays locked.
EncUnlock encUnlock(NoteItem &note, const QString &password);

/// Writes the record once more, then forgets the password and the decoded content.
void encLock(NoteItem &note);

/// Replaces the password; the content is enciphered with it at the next save.
void encPasswordChange(NoteItem &note, const QString &password);

/// Turns encryption on with `password` ("enc" set), or off when `password` is none, then stores
/// the note and synchronises its group.
QCoro::Task<bool> encSet(NoteItem::Ptr note, std::optional<QString> password);

/// The lock icon's menu of an unlocked note, at `globalPos`: "Change Password" asks for the new
/// password twice, saves what was typed, and stores the note enciphered with the new password
/// at once, so that only it unlocks the note from then on. Its waits last as long as `frame`,
/// the frame of the host's open note.
QCoro::Task<> encPopupMenu(QObject *frame, NoteScreenHost *host, QPoint globalPos);
