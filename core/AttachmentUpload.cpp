/*
 * Stores one file as an attachment row without holding up the window that asked for it.
 * TWindowUpload::Start fills in the user and the dates and calls StartAttachmentUpload, which
 * copies the connection settings and the size limit and hands them to a worker running
 * StoreAttachment. The worker leaves a key or an error text in a shared Outcome, and the
 * termination handler reads it to show the failure and call the completion. An empty error text
 * means success all along this path.
 */
#include "AttachmentUpload.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "TProcess.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace attachments {

int SizeLimitMb()
{
    // Text that does not parse as an int keeps the default of 100, while a parsed number is
    // clamped at the end: "0" gives 1, "5000" gives 1024, "abc" gives 100.
    int mb = DefaultSizeLimitMb;
    try {
        reg::Registry r(reg::Root::LocalMachine);
        if (r.openKeyReadOnly(QStringLiteral("SOFTWARE\\Quillary CRM\\Attachments"))) {
            if (r.valueExists(QStringLiteral("MaxFileSizeMB"))) {
                bool ok = false;
                const int v = r.readString(QStringLiteral("MaxFileSizeMB")).trimmed().toInt(&ok);
                if (ok)
                    mb = v;
            }
            r.closeKey();
        }
    } catch (const std::exception&) {
        // an unreadable setting leaves the default
    }
    return std::clamp(mb, 1, MaxSizeLimitMb);
}

QString UploadFailureText(const QString& Reason) { return QStringLiteral("Ошибка прикрепления файла: ") + Reason; }

int StoreAttachment(const ado::ConnectionSettings& Settings, const TAttachmentUpload& Upload, qint64 LimitBytes,
                    int LimitMb)
{
    // Built once because the limit is tested twice, on the measured size and on the bytes really
    // read.
    const QString tooLarge = QStringLiteral("размер файла больше допустимого (%1 МБ).").arg(LimitMb);
    const QFileInfo info(Upload.Path);
    if (Upload.Path.isEmpty() || !info.exists())
        throw ado::Error(QStringLiteral("файл \"%1\" не найден.").arg(Upload.Path));
    // A folder passes the existence test above, so it is turned away here.
    if (!info.isFile())
        throw ado::Error(QStringLiteral("\"%1\" не является файлом.").arg(Upload.Path));
    // refused before a byte is read
    if (info.size() > LimitBytes)
        throw ado::Error(tooLarge);
    QFile file(Upload.Path);
    if (!file.open(QIODevice::ReadOnly))
        throw ado::Error(file.error() == QFileDevice::PermissionsError
                             ? QStringLiteral("нет доступа к файлу \"%1\".").arg(Upload.Path)
                             : QStringLiteral("не удалось открыть файл \"%1\": %2").arg(Upload.Path, file.errorString()));
    // a file that grew since it was measured is never read past the limit
    QByteArray bytes = file.read(LimitBytes + 1);
    // Tested before the size and the empty case, since a failed read can also return few or no
    // bytes and would otherwise be stored as a short or empty file.
    if (file.error() != QFileDevice::NoError)
        throw ado::Error(QStringLiteral("не удалось прочитать файл \"%1\": %2").arg(Upload.Path, file.errorString()));
    // With a limit of 1 MB, 1048576 bytes pass, and the one extra byte requested by the read,
    // 1048577, is what reveals a larger file.
    if (bytes.size() > LimitBytes)
        throw ado::Error(tooLarge);
    if (bytes.isNull())
        bytes = QByteArray("", 0);   // an empty file is stored empty, not as no copy
    file.close();

    const QDateTime now = QDateTime::currentDateTime();
    // Declared before the procedure that points to it, so it is destroyed after it.
    ado::Connection connection;
    connection.setSettings(Settings);
    connection.open();
    ado::StoredProc proc(&connection);
    proc.setProcedureName(QStringLiteral("ADD_LIST_ATACH_DOCUMENTS_NEW"));
    proc.paramByName(QStringLiteral("@DATA_ATACH_DOC")).setValue(Upload.AttachedAt.isValid() ? Upload.AttachedAt : now);
    proc.paramByName(QStringLiteral("@DATA_RESAVE_DOC"))
        .setValue(Upload.ResavedAt.isValid() ? Upload.ResavedAt : QDateTime::currentDateTime());
    proc.paramByName(QStringLiteral("@ID_PRIZNAK_DOCUMENT")).setValue(0);
    proc.paramByName(QStringLiteral("@DIR_DOC")).setValue(Upload.Path);
    proc.paramByName(QStringLiteral("@ID_COMPANY")).setValue(Upload.CompanyId);
    proc.paramByName(QStringLiteral("@FILE_NAME_ATACH")).setValue(TDataModule1::StoredFileName(Upload.Path));
    proc.paramByName(QStringLiteral("@DOC_STREAM")).setValue(bytes);
    proc.paramByName(QStringLiteral("@ID_LIST_PROJECT_COMPANY")).setValue(Upload.ProjectId);
    proc.paramByName(QStringLiteral("@ID_INFO_BASE")).setValue(Upload.InfoBaseId);
    proc.paramByName(QStringLiteral("@ID_DOC")).setValue(Upload.DocId);
    proc.paramByName(QStringLiteral("@ID_MANAGER_CREATOR")).setValue(Upload.CreatorId);
    proc.paramByName(QStringLiteral("@ID_CONTACT")).setValue(Upload.TaskId);
    proc.paramByName(QStringLiteral("@ID_DEAL")).setValue(Upload.DealId);
    proc.execProc();
    // The key is the procedure's return value, so it can be read only after execProc.
    return proc.paramByName(QStringLiteral("@RETURN_VALUE")).value().toInt();
}

} // namespace attachments

TProcess* StartAttachmentUpload(QObject* Owner, const TAttachmentUpload& Upload,
                                std::function<void(const QString& Error, int Key)> Done)
{
    // Shared by both lambdas: the body writes it, and the termination handler reads it once the
    // body has ended, so the two do not use it at the same time.
    struct Outcome {
        QString error;
        int key = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    // DataModule1 and its connection must exist here; TWindowUpload::Start checks both before
    // calling.
    const ado::ConnectionSettings settings = DataModule1->ADOConnection1->settings();
    const int limitMb = attachments::SizeLimitMb();
    // The default 100 MB becomes 104857600 bytes.
    const qint64 limitBytes = qint64(limitMb) * 1024 * 1024;
    // Everything is captured by value, so the caller's Upload may go away while the worker runs.
    auto* worker = new TProcess(nullptr, [settings, Upload, limitBytes, limitMb, outcome](int*) {
        try {
            outcome->key = attachments::StoreAttachment(settings, Upload, limitBytes, limitMb);
        } catch (const std::exception& e) {
            outcome->error = ExceptionText(e);
            // An exception with no text would otherwise look like success to the handler and to
            // Done.
            if (outcome->error.isEmpty())
                outcome->error = QStringLiteral("неизвестная ошибка.");
        } catch (...) {
            outcome->error = QStringLiteral("неизвестная ошибка.");
        }
    });
    // A null QPointer cannot tell "no owner was given" from "the owner was destroyed", so the
    // first case is remembered separately.
    const bool owned = Owner != nullptr;
    QPointer<QObject> owner(Owner);
    worker->FreeOnTerminate = true;
    worker->OnTerminate = [owned, owner, outcome, Done = std::move(Done)](TProcess*) {
        if (!outcome->error.isEmpty() && DataModule1)
            DataModule1->ShowPlainMessage(attachments::UploadFailureText(outcome->error));
        if ((!owned || owner) && Done)
            Done(outcome->error, outcome->key);
    };
    // Comes last, so the handler and FreeOnTerminate are in place before the body can finish.
    worker->Resume();
    return worker;
}

void TWindowUpload::Start(QObject* Window, TAttachmentUpload Upload, std::function<void()> Completion)
{
    try {
        if (!DataModule1 || !DataModule1->ADOConnection1 || !DataModule1->ADOConnection1->connected())
            throw ado::Error(QStringLiteral("нет соединения с базой данных."));
        // Replaces whatever creator the caller set; 0 when there is no connection window.
        Upload.CreatorId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
        Upload.AttachedAt = QDateTime::currentDateTime();
        Upload.ResavedAt = QDateTime::currentDateTime();
        AttachFilePath = Upload.Path;
        // The lambda uses this object through a raw pointer, so it must live as long as Window, or
        // until the upload ends when Window is null.
        UploadWorker = StartAttachmentUpload(Window, Upload, [this, Completion](const QString&, int) {
            // Cleared before Completion runs, so Completion already sees Running() as false.
            AttachFilePath.clear();
            UploadWorker = nullptr;
            if (Completion)
                Completion();
        });
    } catch (const std::exception& e) {
        // The path may already be set when the start fails; left in place, it would make Running()
        // stay true.
        AttachFilePath.clear();
        UploadWorker = nullptr;
        // A missing data module is one of the failures that lead here, hence the test.
        if (DataModule1)
            DataModule1->ShowInfoMessage(QStringLiteral(" Запись не обновлена ") + ExceptionText(e));
        if (Completion)
            Completion();
    }
}
