// The document card's save and the number reminder. A document's header and its lines
// are stored in one transaction; the number is unique per type, year of the document
// date and own requisites outside the recycle bin, which the database itself holds for
// two users saving at once, so a refused insert or update says the number is taken.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "DocumentLinesTable.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

const QString DuplicateText = QStringLiteral(
    "Данный тип документа с таким номером уже существует, увеличите порядковый номер документа.");
const QString NoCompanyText = QStringLiteral("Заполните поле [Контрагент], и повторите  попытку добавление.");
const QString LinesFailedText = QStringLiteral("Не удалось добавить позицию из списка товаров и услуг: ");
const QString NumberIndex = QStringLiteral("list_documents_number_unique");

// the refusal of the number's unique index
bool IsDuplicateNumber(const ado::Error& e)
{
    return e.sqlState() == QLatin1String("23505") && e.message().contains(NumberIndex, Qt::CaseInsensitive);
}

// one value of a one-row query (an invalid QVariant when there is no row)
QVariant LookUp(const QString& Sql, const QList<QPair<QString, QVariant>>& Params)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(Sql);
    for (const auto& [name, value] : Params)
        q.paramByName(name).setValue(value);
    q.open();
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

QVariant KeyOrNull(const QVariant& Key) { return Key.isValid() && !Key.isNull() && Key.toInt() > 0 ? Key : QVariant(); }

} // namespace

// --- the save ---

// the type whose name the type editor shows; 0 when none has it
int Tfrm_InsertDoc::ShownTypeId() const
{
    const QVariant type = LookUp(QStringLiteral("SELECT ID_TIP_DOCUMENT FROM TIP_DOCUMENTS WHERE TIP_DOCUMENT = :NAME "
                                                "ORDER BY ID_TIP_DOCUMENT LIMIT 1"),
                                 {{QStringLiteral("NAME"), TypeEditor->text()}});
    return type.isValid() ? type.toInt() : 0;
}

bool Tfrm_InsertDoc::ResolveHeaderIds()
{
    // the ids of the type, the status and the contact person by the names shown
    DocTypeId = ShownTypeId();
    const QVariant status = LookUp(QStringLiteral("SELECT ID_PRIZNAK_DOCUMENT FROM PRIZNAK_DOCUMENTS WHERE "
                                                  "PRIZNAK_DOCUMENT = :NAME ORDER BY ID_PRIZNAK_DOCUMENT LIMIT 1"),
                                   {{QStringLiteral("NAME"), ui->suiComboBox_priznak_doc->currentText()}});
    StatusId = status.isValid() ? status.toInt() : 0;
    const QVariant person = LookUp(QStringLiteral("SELECT ID_CONTACT_MAN FROM LIST_CONTACT_MAN WHERE ID_COMPANY = :ID_COMPANY "
                                                  "AND CONTACT_MAN_NAME = :NAME AND coalesce(TRASH, 0) = 0 "
                                                  "ORDER BY ID_CONTACT_MAN LIMIT 1"),
                                   {{QStringLiteral("ID_COMPANY"), ChosenCompanyKey(ADOQuery_SELECT_COMPANY)},
                                    {QStringLiteral("NAME"), ui->ComboBox_contact_man->currentText()}});
    ContactManId = person.isValid() ? person.toInt() : 0;
    return true;
}

void Tfrm_InsertDoc::ButtonSaveDocClick()
{
    // 1.
    DocTypeId = 0;
    StatusId = 0;
    ContactManId = 0;
    // 2.
    if (ChosenCompanyKey(ADOQuery_SELECT_COMPANY) <= 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    try {
        // 3.
        ResolveHeaderIds();
        // 4. the responsible and the counterparty read again
        ADOQuery_MANAGERS->close();
        ADOQuery_MANAGERS->open();
        const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
        ADOQuery_SELECT_COMPANY->close();
        ADOQuery_SELECT_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        ADOQuery_SELECT_COMPANY->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Запись не добавлена - ") + ExceptionText(e));
        return;
    }
    if (ADOQuery_SELECT_COMPANY->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Контрагент]"));
        return;
    }
    // 5. the required fields in their order
    if (StatusId <= 0 || DocTypeId <= 0) {
        if (DocTypeId == 0)
            DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Тип документа]"));
        if (StatusId == 0)
            DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Статус документа]"));
        return;
    }
    if (ui->Edit_numb->text().trimmed().isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [№ документа]"));
        return;
    }
    // texts longer than their columns are refused, not cut
    for (auto [text, limit, caption] :
         {std::tuple{ui->Edit_numb->text(), 50, "№ документа"}, std::tuple{ui->dxMemo_prim->toPlainText(), 200, "Примечание"},
          std::tuple{ui->Edit_summa_propis->text(), 100, "Сумма прописью"},
          std::tuple{ui->ComboBox_osnovanie->currentText(), 100, "На основании"},
          std::tuple{ui->ComboBox_osnovanie_client->currentText(), 100, "На основании (контрагент)"}})
        if (text.size() > limit) {
            DataModule1->ShowInfoMessage(QStringLiteral("Поле [%1] длиннее %2 символов: сократите его.")
                                             .arg(QString::fromUtf8(caption)).arg(limit));
            return;
        }
    // 6.-7.
    try {
        if (IsNew) {
            InsertDocument();
        } else {
            UpdateDocument();
            if (Saved)
                SetSaveEnabled(false);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Запись не добавлена - ") + ExceptionText(e));
        return;
    }
    // the close question that ran the save closes the card itself
    if (Saved && !m_inCloseQuery)
        accept();
}

int Tfrm_InsertDoc::DuplicateCount()
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral(
        "SELECT COUNT(*) AS C FROM LIST_DOCUMENTS WHERE NUMBER_DOC = :NUMBER_DOC AND ID_TIP_DOC = :ID_TIP_DOC\n"
        " AND date_part('year', DATA_DOC) = :YEAR_DOC AND ID_SPR_REQUIS = :ID_SPR_REQUIS AND coalesce(TRASH, 0) = 0\n"
        " AND ID_DOC <> :ID_DOC"));
    q.paramByName(QStringLiteral("NUMBER_DOC")).setValue(ui->Edit_numb->text());
    q.paramByName(QStringLiteral("ID_TIP_DOC")).setValue(DocTypeId);
    q.paramByName(QStringLiteral("YEAR_DOC")).setValue(ui->dxDateEdit_date->date().year());
    q.paramByName(QStringLiteral("ID_SPR_REQUIS")).setValue(ui->DBLookupComboBox_requis->currentData().toInt());
    q.paramByName(QStringLiteral("ID_DOC")).setValue(IsNew ? 0 : m_documentId);
    q.open();
    return q.fieldByName(QStringLiteral("C")).asInteger();
}

// The sum editor's text as an exact decimal, read in the workstation's format (the
// point the card writes itself is read too); an empty editor is null. A text that does
// not parse is said (info window or message box) and gives none.
std::optional<QVariant> Tfrm_InsertDoc::ParsedSum(bool InfoWindow, const QString& Message)
{
    QString text = ui->Edit_summa->text().trimmed();
    if (text.isEmpty())
        return QVariant();
    // blanks group the digits; the other separator of the workstation is the decimal one
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    if (QLocale::system().decimalPoint() == QStringLiteral(","))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    else
        text.remove(QLocale::system().groupSeparator());
    const std::optional<ado::Decimal> sum = ado::Decimal::fromString(text);
    if (!sum) {
        if (InfoWindow)
            DataModule1->ShowInfoMessage(Message);
        else
            DataModule1->ShowPlainMessage(Message);
        return std::nullopt;
    }
    return sum->toVariant();
}

void Tfrm_InsertDoc::SetHeaderParams(ado::StoredProc& Proc, const QVariant& Sum)
{
    auto set = [&Proc](const char* name, const QVariant& value) { Proc.paramByName(QLatin1String(name)).setValue(value); };
    set("ID_COMPANY", ChosenCompanyKey(ADOQuery_SELECT_COMPANY));
    set("ID_TIP_DOC", DocTypeId);
    set("ID_PRIZNZK_DOC", StatusId);
    set("NUMBER_DOC", ui->Edit_numb->text());
    set("DATA_DOC", QDateTime(ui->dxDateEdit_date->date(), QTime(0, 0)));
    const QDate closing = ui->cxDateEditDateClosing->date();
    set("DATE_CLOSING", closing.isValid() ? QVariant(QDateTime(closing, QTime(0, 0))) : QVariant());
    set("NDS_DIRECTION", GetNdsDirection());
    set("PRIM_DOC", ui->dxMemo_prim->toPlainText());
    set("ID_SPR_REQUIS", KeyOrNull(ui->DBLookupComboBox_requis->currentData()));
    set("ID_VALUTA", KeyOrNull(ui->cxLookupComboBoxCurrency->currentData()));
    set("ID_CONTACT_MAN", ContactManId);
    set("SUMMA", Sum);
    set("ID_REQUIS_COMPANY", KeyOrNull(ui->DBLookupComboBox_requis_client->currentData()));
    set("ID_DOC_OSNOV", ADOQuery_NA_OASNOV_DOC->active() && !ADOQuery_NA_OASNOV_DOC->isEmpty()
                            ? ADOQuery_NA_OASNOV_DOC->fieldByName(QStringLiteral("ID_DOC")).value() : QVariant());
    set("ID_LIST_REQUIS_FIZ", KeyOrNull(ui->DBLookupComboBox_requis_client_fiz->currentData()));
    set("SUM_PROPIS", ui->Edit_summa_propis->text());
    set("NA_OSNOV_COMPANY", ui->ComboBox_osnovanie->currentText());
    set("NA_OSNOV_CLIENT", ui->ComboBox_osnovanie_client->currentText());
    set("ID_MANAGER_EXE", ADOQuery_MANAGERS->active() && !ADOQuery_MANAGERS->isEmpty()
                              ? ADOQuery_MANAGERS->fieldByName(QStringLiteral("ID_MANAGER")).value() : QVariant(m_userId));
    set("ID_LIST_PROJECT_COMPANY", ProjectId >= 1 ? QVariant(ProjectId) : QVariant());
    set("ID_DEAL", DealId >= 1 ? QVariant(DealId) : QVariant());
}

void Tfrm_InsertDoc::StartNumberFlash()
{
    if (m_numberFlash)
        return;
    // nothing stops it while the card is open
    m_numberFlash = new QTimer(this);
    m_numberFlash->setInterval(500);
    auto flip = [this] {
        m_numberRed = !m_numberRed;
        ui->Edit_numb->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; }")
                                         .arg(m_numberRed ? QStringLiteral("red") : QStringLiteral("white")));
    };
    connect(m_numberFlash, &QTimer::timeout, this, flip);
    m_numberFlash->start();
    flip();
}

bool Tfrm_InsertDoc::NumberFlashing() const { return m_numberFlash && m_numberFlash->isActive(); }

void Tfrm_InsertDoc::ReopenListOn(int DocumentId)
{
    if (!ListQuery || !ListQuery->active() || ListQuery->readOnly())
        return;
    try {
        DataModule1->ReopenAndLocate(DocumentId, ListQuery, QStringLiteral("ID_DOC"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// a line being edited is posted or dropped, as the user says, before anything is written
void Tfrm_InsertDoc::AskPendingLine()
{
    ado::Query* lines = ADOQuery_select_tovar_temp;
    if (!IsDataSetModified(lines))
        return;
    if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения в списке товаров и услуг ?")))
        quietly([lines] { lines->post(); });
    else
        quietly([lines] { lines->cancel(); });
}

// The header and, when Lines is given, the lines in one transaction. A refused line
// rolls it all back, is said, and StopQuestion is asked: "yes" stores nothing, "no"
// stores the header alone in a transaction of its own. A number another document took
// meanwhile is said, the number flashing. True when the header is stored.
bool Tfrm_InsertDoc::StoreHeaderAndLines(const std::function<void()>& Header, const std::function<void()>& Lines,
                                         const QString& StopQuestion)
{
    QString linesError;
    auto run = [&](bool WithLines) {
        ado::Transaction t(*DataModule1->ADOConnection1);
        Header();
        if (WithLines) {
            try {
                Lines();
            } catch (const std::exception& e) {
                linesError = ExceptionText(e);
                throw;
            }
        }
        t.commit();
    };
    try {
        try {
            run(bool(Lines));
        } catch (const std::exception&) {
            if (linesError.isEmpty())
                throw;
            DataModule1->ShowInfoMessage(LinesFailedText + linesError);
            if (DataModule1->AskYesNo(StopQuestion))
                return false;
            run(false);
        }
    } catch (const ado::Error& e) {
        if (!IsDuplicateNumber(e))
            throw;
        DataModule1->ShowInfoMessage(DuplicateText);
        StartNumberFlash();
        return false;
    }
    return true;
}

void Tfrm_InsertDoc::InsertDocument()
{
    // 1.-2. the number taken by another document
    if (DuplicateCount() >= 1) {
        DataModule1->ShowInfoMessage(DuplicateText);
        StartNumberFlash();
        return;
    }
    // 3.
    if (ChosenCompanyKey(ADOQuery_SELECT_COMPANY) <= 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    // 4. the sum
    const std::optional<QVariant> sum = ParsedSum(
        true, QStringLiteral(" Неверный формат поля 'Сумма', приведите в числовой формат и повторите попытку."));
    if (!sum)
        return;
    // the pending line, before anything is written
    ado::Query* lines = ADOQuery_select_tovar_temp;
    AskPendingLine();
    const bool withLines = lines->active() || m_lines->Exists();
    ado::StoredProc proc(DataModule1->ADOConnection1);
    proc.setProcedureName(QStringLiteral("ADD_NEW_DOCUMENT"));
    SetHeaderParams(proc, *sum);
    proc.paramByName(QStringLiteral("ID_MANAGER")).setValue(m_userId);
    auto storeHeader = [&] {
        proc.execProc();
        return proc.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
    };
    // 5.-7. the header and the lines whole or not at all
    int id = 0;
    const bool stored = StoreHeaderAndLines(
        [&] { id = storeHeader(); }, withLines ? std::function<void()>([&] { StoreLines(id); }) : nullptr,
        QStringLiteral("Остановить процесс добавления ?"));
    if (!stored) {
        Saved = false;
        return;
    }
    NewDocumentId = id;
    Saved = true;
    // 8. the list on the new document
    ReopenListOn(NewDocumentId);
}

void Tfrm_InsertDoc::UpdateDocument()
{
    // 1.
    quietly([this] {
        if (!ADOQuery_NA_OASNOV_DOC->active())
            ADOQuery_NA_OASNOV_DOC->open();
    });
    if (ChosenCompanyKey(ADOQuery_SELECT_COMPANY) <= 0) {
        DataModule1->ShowInfoMessage(NoCompanyText);
        return;
    }
    // the number taken by another document
    if (DuplicateCount() >= 1) {
        DataModule1->ShowInfoMessage(DuplicateText);
        StartNumberFlash();
        return;
    }
    // 2. the sum (a message box)
    const std::optional<QVariant> sum = ParsedSum(
        false, QStringLiteral("Неверный формат поля 'Сумма', приведите в числовой формат и повторите попытку."));
    if (!sum)
        return;
    ado::Query* lines = ADOQuery_select_tovar_temp;
    AskPendingLine();
    ado::StoredProc proc(DataModule1->ADOConnection1);
    proc.setProcedureName(QStringLiteral("UPDATE_DOCUMENT"));
    proc.paramByName(QStringLiteral("ID_DOC")).setValue(m_documentId);
    SetHeaderParams(proc, *sum);
    proc.paramByName(QStringLiteral("ID_PRIZNAK_INCLUDE_TOVAR")).setValue(1);
    // the header and the custom columns edited on the card
    auto storeHeader = [&] {
        proc.execProc();
        if (ADOQuery_DOCUMENT->active() && IsDataSetModified(ADOQuery_DOCUMENT))
            ADOQuery_DOCUMENT->post();
    };
    auto storeLines = [&] {
        ado::Command del(DataModule1->ADOConnection1);
        del.setCommandText(QStringLiteral("DELETE FROM LIST_TOVAR_DOC WHERE ID_DOC = :ID_DOC"));
        del.paramByName(QStringLiteral("ID_DOC")).setValue(m_documentId);
        del.execute();
        StoreLines(m_documentId);
    };
    // 3.-4. the header, its custom columns and the lines whole; the stored lines stay
    // as they were when the lines are refused
    if (!StoreHeaderAndLines(storeHeader, lines->active() ? std::function<void()>(storeLines) : nullptr,
                             QStringLiteral("Остановить процесс сохранения ?"))) {
        Saved = false;
        return;
    }
    Saved = true;
    // 5. the additional fields' tab, then the list on the document
    quietly([this] { PostIfModified(ADOQuery_ADD_FIELD); });
    ReopenListOn(m_documentId);
}

// --- the number reminder ---

void Tfrm_InsertDoc::cxButton_max_nClick()
{
    int requisites = 0;
    try {
        DocTypeId = ShownTypeId();
        requisites = ui->DBLookupComboBox_requis->currentData().toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    if (DocTypeId < 1 || requisites < 1) {
        if (DocTypeId < 1)
            DataModule1->ShowPlainMessage(QStringLiteral("Не указан тип документа!"));
        if (requisites < 1)
            DataModule1->ShowPlainMessage(QStringLiteral("Не выбраны Ваши реквизиты!"));
        return;
    }
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral(
            "SELECT ID_DOC, NUMBER_DOC AS NUMBER, CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric) AS N FROM LIST_DOCUMENTS\n"
            "WHERE ID_TIP_DOC = :ID_TIP_DOC AND ID_SPR_REQUIS = :ID_SPR_REQUIS\n"
            " AND date_part('year', DATA_DOC) = :YEAR_DOC AND coalesce(TRASH, 0) = 0\n"
            " AND CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric) IS NOT NULL\n"
            "ORDER BY CAST(NULLIF(dbo.GET_NUMBERDOC(NUMBER_DOC::text), '0') AS numeric) DESC NULLS LAST LIMIT 1"));
        q.paramByName(QStringLiteral("ID_TIP_DOC")).setValue(DocTypeId);
        q.paramByName(QStringLiteral("ID_SPR_REQUIS")).setValue(requisites);
        q.paramByName(QStringLiteral("YEAR_DOC")).setValue(ui->dxDateEdit_date->date().year());
        q.open();
        ui->Edit_numb->setText(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NUMBER")).asString());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

void Tfrm_InsertDoc::ButtonReserveClick()
{
    if (!DataModule1->AskYesNo(QStringLiteral(
            "Далее будут открыты формы добавления документа резерва. Текущая форма будет закрыта. Продолжить?")))
        return;
    // the responsible user as the card shows it, read before the save closes the card
    const int manager = ADOQuery_MANAGERS->active() && !ADOQuery_MANAGERS->isEmpty()
                            ? ADOQuery_MANAGERS->fieldByName(QStringLiteral("ID_MANAGER")).asInteger()
                            : m_userId;
    Saved = false;
    ButtonSaveClick();
    // a refused save has said why and left the card open
    const int document = IsNew ? NewDocumentId : DocumentId();
    if (!Saved || document <= 0 || ui->Edit_numb->text().trimmed().isEmpty())
        return;
    try {
        TModalWindow reserve(QStringLiteral("Tfrm_AddStockDocOnDocBase"), true);
        reserve.Set("BaseDocId", document);
        reserve.Set("ManagerId", manager);
        reserve.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка резервирования товаров: ") + ExceptionText(e));
    }
}
