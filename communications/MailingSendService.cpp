// The mailings' send and preview commands as the main window's mailings page runs them.
#include "ErrorText.h"
#include "MailMessageView.h"
#include "MailingSend.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_MailingSendProgress.h"
#include "Tfrm_MailingSendResult.h"
#include "Tfrm_ViewEmailPriview.h"
#include "Tfrm_ViewTxtEmailMessage.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "mail/MailError.h"
#include <QEventLoop>
#include <algorithm>

namespace communications {

namespace {

const QString TemplateFailure = QStringLiteral(
    "Невозможно загрузить выбранный Вами шаблон письма. Убедитесь, что шаблон на месте, либо повторите выбор.");

// False means the user has already been told why, so callers just return. ready() is asked only
// after both loads succeeded; it then supplies the reason itself.
bool loadSettings(mail::MailSettings& Settings, QString& Password)
{
    QString reason;
    try {
        Settings = mail::MailSettings::load();
        Password = mail::MailSettings::password();
    } catch (const std::exception& e) {
        reason = ExceptionText(e);
    }
    if (!reason.isEmpty() || !mail::MailService::ready(Settings, &reason)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось подключиться к [почтовой службе] на Вашем компьютере. ")
                                      + reason);
        return false;
    }
    return true;
}

// Everything that can fail before sending is done first: settings, header and rows, template. Each
// failure shows its message and ends here, with no message sent. Then come the question about
// repeats, the modal run and the result window.
void sendMailing(int MailingId, bool SubjectWithName)
{
    mail::MailSettings settings;
    QString password;
    if (!loadSettings(settings, password))
        return;
    ado::Connection* connection = DataModule1->ADOConnection1;
    MailingHeader header;
    QList<MailingSendRow> rows;
    try {
        header = LoadMailingHeader(connection, MailingId);
        rows = LoadMailingRows(connection, MailingId);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списка получателей: ") + ExceptionText(e));
        return;
    }
    // the template first: without it nothing is sent
    mail::MailMessage pattern;
    try {
        pattern = LoadMailingTemplate(settings.storeRoot, header.TemplateId);
    } catch (const mail::Error&) {
        DataModule1->ShowPlainMessage(TemplateFailure);
        return;
    }
    if (rows.isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("В рассылке нет получателей."));
        return;
    }
    // those who have it already get it again only when the user says so
    QList<MailingSendOutcome> skipped;
    // With 3 of 10 already marked, "no" leaves 7 rows to send and puts 3 into skipped; "yes" keeps
    // all 10. With no marks the question is not asked, as && stops at the first test.
    const auto sentBefore = std::count_if(rows.cbegin(), rows.cend(), [](const MailingSendRow& r) { return r.Sent; });
    if (sentBefore > 0
        && !DataModule1->AskYesNo(QStringLiteral("Письмо этой рассылки уже отправлено %1 из %2 получателей. "
                                                 "Отправить им ещё раз?")
                                      .arg(sentBefore)
                                      .arg(rows.size()))) {
        // When all were sent before, rest is empty; the run then has nothing to send and finishes
        // on start.
        QList<MailingSendRow> rest;
        for (const MailingSendRow& r : rows)
            if (r.Sent)
                skipped << MailingSendOutcome{r.DetailId, r.Email,
                                              r.Names.ContactManName.isEmpty() ? r.Names.CompanyName
                                                                               : r.Names.ContactManName,
                                              true, QStringLiteral("отправлено ранее")};
            else
                rest << r;
        rows = rest;
    }
    // Lives on this stack frame: the window gets only a pointer, and the outcomes are read after
    // it closes, so the run must outlast both blocks below.
    TMailingRun run(connection, settings, password, pattern, rows, header.NameSending, SubjectWithName);
    try {
        TModalWindow progress(QStringLiteral("Tfrm_MailingSendProgress"), false);
        if (auto* w = qobject_cast<Tfrm_MailingSendProgress*>(progress.Window()))
            w->SetRun(&run, header.NameSending);
        progress.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
    // a window closed some other way: the run ends here, its messages still answered
    if (!run.isFinished()) {
        run.cancel();
        // Reports arrive queued and need a running event loop. Leaving at once would destroy the
        // run with messages still on their way and their marks unwritten; after cancel() only
        // those already handed over are awaited.
        QEventLoop wait;
        QObject::connect(&run, &TMailingRun::finished, &wait, &QEventLoop::quit);
        if (!run.isFinished())
            wait.exec();
    }
    DataModule1->ShowPlainMessage(run.wasCancelled() ? QStringLiteral("Рассылка остановлена.")
                                                     : QStringLiteral("Рассылка завершена."));
    try {
        TModalWindow result(QStringLiteral("Tfrm_MailingSendResult"), false);
        if (auto* w = qobject_cast<Tfrm_MailingSendResult*>(result.Window()))
            w->SetOutcomes(run.outcomes() + skipped);
        result.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Shows the merged plain text for one recipient and sends nothing. Only the store root is needed,
// so unlike sendMailing it reads no password and does not ask whether the service is ready.
void previewMailing(int MailingId, int DetailId)
{
    QString root;
    try {
        root = mail::MailSettings::load().storeRoot;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось подключиться к [почтовой службе] на Вашем компьютере. ")
                                      + ExceptionText(e));
        return;
    }
    MailingSendRow row;
    MailingHeader header;
    try {
        header = LoadMailingHeader(DataModule1->ADOConnection1, MailingId);
        const QList<MailingSendRow> rows = LoadMailingRows(DataModule1->ADOConnection1, MailingId);
        // Searched among this mailing's rows only, so an id of another mailing, or one deleted
        // meanwhile, ends in the message below.
        const auto it = std::find_if(rows.cbegin(), rows.cend(),
                                     [DetailId](const MailingSendRow& r) { return r.DetailId == DetailId; });
        if (it == rows.cend()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
            return;
        }
        // Copied, because the list ends with this block.
        row = *it;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списка получателей: ") + ExceptionText(e));
        return;
    }
    QString text;
    try {
        // Only the names go in: a recipient without an address can be previewed, though sending to
        // him would fail.
        text = MailingPreviewText(LoadMailingTemplate(root, header.TemplateId), row.Names);
    } catch (const mail::Error& e) {
        DataModule1->ShowPlainMessage(TemplateFailure + QLatin1Char(' ') + e.message());
        return;
    }
    try {
        TModalWindow view(QStringLiteral("Tfrm_ViewEmailPriview"), false);
        view.Set("Text", text);
        view.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

} // namespace

// Makes the commands above reachable through NeighbourServices, so it has to run before any of
// them is used. The hook names must equal the names given to TModalWindow above.
void InstallMailingSend()
{
    InstallWindowHook<Tfrm_MailingSendProgress>(QStringLiteral("Tfrm_MailingSendProgress"), &frm_MailingSendProgress);
    InstallWindowHook<Tfrm_MailingSendResult>(QStringLiteral("Tfrm_MailingSendResult"), &frm_MailingSendResult);
    InstallWindowHook<Tfrm_ViewTxtEmailMessage>(QStringLiteral("Tfrm_ViewTxtEmailMessage"), &frm_ViewTxtEmailMessage);
    NeighbourServices().SendMailing = sendMailing;
    NeighbourServices().PreviewMailing = previewMailing;
    NeighbourServices().ShowStoredMessage = [](const QString& ItemId) {
        // The id is set before exec(), so the dialog opens with the message or the error already
        // in it; exec() blocks, which keeps the local view alive.
        MailMessageView view;
        view.SetItemId(ItemId);
        view.exec();
    };
}

} // namespace communications
