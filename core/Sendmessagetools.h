#pragma once
// Sending internal messages (every subsystem sends its notices through these): one row of LIST_NOTEPAD_TXT per call, written by the
// stored procedure ADD_LIST_NOTEPAD_TXT. Each function returns the new message's
// ID_NOTEPAD_TXT, or -1 when nothing was stored.
#include <QDateTime>
#include <QString>

namespace ado { class StoredProc; }

// from the current user, type 1, status 2 (new), no project
int SendUserMessage(int RecipientId, const QString& Text);
// from the current user, with the type, status and project given. A missing recipient
// or a blank text is refused with a message, and a database error (a recipient that
// names no user among them) is said in the message window too (the result is -1).
// Every message goes from the logged-in user: no caller names another sender.
int SendUserMessageTyped(int RecipientId, int TypeId, int StatusId, int ProjectId, const QString& Text);

// The shared stored-procedure component for ADD_LIST_NOTEPAD_TXT that these functions
// use: a child of the data module named ADOStoredProc_AddMessage on its connection,
// made on first use (null while there is no data module).
ado::StoredProc* ADOStoredProc_AddMessage();

// a time of day as the message columns keep it: the zero date 30.12.1899 with that time
QDateTime MessageTimeOfDay(const QTime& Time);
