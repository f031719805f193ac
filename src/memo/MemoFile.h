#pragma once

#include <QString>

// The memo file kept from loss: a memo file the program could not read whole is kept aside, as
// it was, before anything is written over it or it is removed.
namespace memo {

// The name a memo file that could not be read whole is kept under, beside it.
QString UnreadMemoName(const QString& stamp);  // "メモ_読めなかった_" + stamp + ".rtf"

// Keeps the bytes of the memo file at memoPath aside in its folder, under UnreadMemoName with
// the program clock's file stamp ("_2", "_3", ... after the stamp when that name is taken),
// readable by its owner only. When a file kept there already holds the same bytes, that file is
// the copy and nothing is written: a memo file that stays unreadable is kept once. Returns the
// path of the copy. Throws FileOpenError / FileReadError for the memo file, FileWriteError for
// the copy.
QString KeepUnreadMemo(const QString& memoPath);

}  // namespace memo
