#pragma once
// Storing a chosen file as an attachment row (ADD_LIST_ATACH_DOCUMENTS_NEW) on a worker
// thread. Every window that attaches files uses this one path: the values are copied
// on the main thread, the worker opens a connection of its own with the settings of
// the program's connection and runs its own statement, and the caller's completion
// runs on the main thread after the body has returned.
#include "ado/Connection.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class TProcess;

// One attachment row as an upload writes it. A link the caller does not name stays 0.
struct TAttachmentUpload {
    QString Path;                 // full path of the chosen file (DIR_DOC)
    int CompanyId = 0;            // ID_COMPANY
    int ProjectId = 0;            // ID_LIST_PROJECT_COMPANY
    int InfoBaseId = 0;           // ID_INFO_BASE (library section)
    int DocId = 0;                // ID_DOC
    int TaskId = 0;               // ID_CONTACT
    int DealId = 0;               // ID_DEAL
    int CreatorId = 0;            // ID_MANAGER_CREATOR
    QDateTime AttachedAt;         // DATA_ATACH_DOC (now when left empty)
    QDateTime ResavedAt;          // DATA_RESAVE_DOC (now when left empty)
};

namespace attachments {

// The largest file an upload stores, in megabytes: the machine-wide setting
// SOFTWARE\Quillary CRM\Attachments, value MaxFileSizeMB (installation registry),
// 100 when it is absent or not a number, at most 1024 (1 GB) and at least 1.
constexpr int DefaultSizeLimitMb = 100;
constexpr int MaxSizeLimitMb = 1024;
int SizeLimitMb();

// The upload's body: checks and reads the file (never more than LimitBytes), opens
// its own connection with Settings and stores the row; returns its key. Throws with a
// Russian text that names the reason. Safe to run on any thread.
int StoreAttachment(const ado::ConnectionSettings& Settings, const TAttachmentUpload& Upload, qint64 LimitBytes,
                    int LimitMb);

// The text a failed upload shows: "Ошибка прикрепления файла: " + reason
QString UploadFailureText(const QString& Reason);

} // namespace attachments

// Starts one upload on a worker thread (main thread only). The connection settings
// and the size limit are taken now. When the body has returned, on the main thread: a
// failure is shown in the plain message box whatever became of Owner; then Done runs
// with the failure text ("" on success) and the new key, but only while Owner lives
// (a window closed meanwhile is never touched). Owner may be null: Done always runs.
TProcess* StartAttachmentUpload(QObject* Owner, const TAttachmentUpload& Upload,
                                std::function<void(const QString& Error, int Key)> Done);

// The attaching window's side of an upload (the main window, a card): at most one
// upload at a time, the path being stored while it runs, and the window's completion
// (re-read its files list, enable its attach command) run when it ends, or at once
// when the upload could not be prepared (" Запись не обновлена " and the reason).
class TWindowUpload {
public:
    QString AttachFilePath;            // non-empty exactly while an upload runs
    TProcess* UploadWorker = nullptr;  // the running worker; never used after its completion
    bool Running() const { return !AttachFilePath.isEmpty(); }
    // Window: the owner whose life guards the completion. Upload's creator and dates are
    // filled here (the current user, now).
    void Start(QObject* Window, TAttachmentUpload Upload, std::function<void()> Completion);
};
