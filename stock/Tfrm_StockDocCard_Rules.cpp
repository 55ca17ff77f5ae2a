// The stock document card: validating and storing the header (new and stored), the
// latest number and its uniqueness, the states and the lock of a final state, the
// release of a reserve, printing; the copy of a base document's lines.
#include "Tfrm_StockDocCard.h"
#include "Tfrm_StockDocCardReport.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_StockDocCard.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Serves both as the parameter name of the document queries and as the field name read from the
// document dataset, so the two must stay the same.
const QString DocKey = QStringLiteral("ID_LIST_STOCK_DOC");
// Counted on the number exactly as typed. The refusal text in ValidateStockDocHeader spells the
// limit out, so both have to change together.
constexpr int MaxNumberLength = 128;

// A key of 0 means "nothing chosen" in the card. It goes to the server as NULL, since 0 would be
// taken for a reference to a record with that key.
QVariant keyOrNull(const QVariant& v) { return v.isValid() && !v.isNull() && v.toInt() != 0 ? v : QVariant(); }
// Only a text with no characters becomes NULL; one made of spaces is stored as it is.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

} // namespace

// --- validation and storing ---

bool Tfrm_StockDocCard::ValidateStockDocHeader()
{
    // Refreshes the CompanyId field as well as checking it: both the insert and the update store
    // the field afterwards, so validation has to run before them.
    CompanyId = ChosenCompanyKey(ADOQueryCompany);
    // The complaints are gathered first, so that the user sees every missing field in one message.
    QStringList lines;
    if (CompanyId == 0)
        lines << QStringLiteral("Заполните графу [Контрагент]");
    if (!SelectedKey(ui->cxLookupComboBoxState).isValid())
        lines << QStringLiteral("Заполните графу [Статус]");
    if (!SelectedKey(ui->cxLookupComboBoxDocType).isValid())
        lines << QStringLiteral("Заполните графу [Тип]");
    // Trimming serves only the test for emptiness. A number typed as " 12 " passes, counts as 4
    // characters and is stored with its spaces.
    const QString number = cxButtonEditDocNum->text();
    if (number.trimmed().isEmpty())
        lines << QStringLiteral("Заполните графу [№ документа]");
    else if (number.size() > MaxNumberLength)
        lines << QStringLiteral("№ документа длиннее 128 знаков");
    if (lines.isEmpty())
        return true;
    DataModule1->ShowInfoMessage(lines.join(QLatin1Char('\n')));
    return false;
}

// Stores a new document and turns the card to working on it. Returns false when validation, the
// number check or the copying of lines refuses it, or when an exception arrives from any step; the
// user has been shown a message in each of these cases.
bool Tfrm_StockDocCard::SaveNewStockDoc()
{
    if (!ValidateStockDocHeader())
        return false;
    try {
        // There is no sales document behind this path, so 0 is passed and ID_DOC becomes NULL. A
        // result of -1 has already been explained to the user.
        if (InsertStockDocHeader(0, SelectedKey(ui->cxLookupComboBoxState).toInt(), true) == -1)
            return false;
        ADOQueryStockDoc->close();
        // StockDocId is the key of the new document by now; InsertStockDocHeader replaced it after
        // its commit.
        ADOQueryStockDoc->paramByName(DocKey).setValue(StockDocId);
        ADOQueryStockDoc->open();
        ReopenLines();
        SetLinesEnabled(true);
        // Comes after the lines are enabled, so that the final state, the editing right and design
        // mode decide last what stays editable.
        ApplyFinalStateLock();
        HeaderModified = false;
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка выполнения запись не добавлена ") + ExceptionText(e));
        return false;
    }
}

// Returns the key of the new document, or -1 when the type, the number or the copying of lines
// stops it; other errors leave as exceptions. On entry StockDocId names the base document, 0
// meaning none. With StockDocId 50 and a new key 73, the header is stored with base 50, the lines
// of 50 are copied to 73, and StockDocId becomes 73.
int Tfrm_StockDocCard::InsertStockDocHeader(int BaseSalesDocId, int StateIdToStore, bool TakeNote)
{
    const QVariant type = SelectedKey(ui->cxLookupComboBoxDocType);
    // Checked here too, because this method does not call ValidateStockDocHeader and the type is
    // needed for the number check below.
    if (!type.isValid()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Заполните графу [Тип]"));
        return -1;
    }
    // Runs before the transaction opens and shows its own message, so a refusal leaves the
    // database and the card's keys as they were.
    if (!CheckStockDocNumberUnique())
        return -1;
    // Without the connection window there is no user; the 0 then reaches the server as NULL
    // through keyOrNull.
    const int userId = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    ado::StoredProc& p = *ADOStoredProcAddStockDoc;
    auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
    set("ID_STOCK", SelectedKey(ui->cxLookupComboBoxStock));
    set("ID_STOCK_TARGET", SelectedKey(ui->cxLookupComboBoxStockTarget));
    set("ID_STOCK_DOC_TYPE", type);
    set("ID_STOCK_DOC_STATE", keyOrNull(StateIdToStore));
    set("ID_MANAGER", ADOQueryManagers->active() && !ADOQueryManagers->isEmpty()
                          ? ADOQueryManagers->fieldByName(QStringLiteral("ID_MANAGER")).value()
                          : QVariant());
    set("ID_MANAGER_ADD", keyOrNull(userId));
    set("ID_COMPANY", keyOrNull(CompanyId));
    set("ID_DOC", keyOrNull(BaseSalesDocId));
    set("NUM_DOC", cxButtonEditDocNum->text());
    set("ID_CURRENCY", SelectedKey(ui->cxLookupComboBoxCurrency));
    set("DATE_DOC", QDateTime(ui->dxDateEditDateDoc->date(), QTime(0, 0)));
    set("COMMENT", TakeNote ? textOrNull(ui->MemoComment->toPlainText()) : QVariant());
    set("ID_SPR_REQUIS", SelectedKey(ui->cxLookupComboBoxRequisite));
    set("NA_OSNOV_COMPANY", textOrNull(ui->cxComboActionBaseOn->currentText()));
    set("ID_CONTACT_MAN", SelectedKey(cxLookupComboBoxCompanyContactMan));
    set("ID_REQUIS_COMPANY", SelectedKey(cxLookupComboBoxRequisiteYur));
    set("ID_LIST_REQUIS_FIZ", SelectedKey(cxLookupComboBoxRequisiteFiz));
    set("NA_OSNOV_CLIENT", textOrNull(cxComboBoxCompanyActionBasedOn->currentText()));
    set("ID_LIST_STOCK_DOC_BASE", keyOrNull(StockDocId));

    // Declared outside the block because the key is needed after the transaction object has gone.
    int newId = 0;
    {
        // the header and the lines copied from a base document are stored together; the
        // server's check of a final outgoing document runs at the commit
        ado::Transaction t(*DataModule1->ADOConnection1);
        p.execProc();
        // The procedure hands back the key of the inserted header as its return value; the copied
        // lines are attached to it.
        newId = p.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
        // StockDocId must still be the base document here, both for this test and as the source of
        // the copy.
        if (StockDocId != 0) {
            try {
                stock::CopyStockDocLines(ADOCommandAll, StockDocId, newId);
            } catch (const std::exception& e) {
                // nothing is stored: the header goes with its lines
                DataModule1->ShowInfoMessage(CopyFailedText + ExceptionText(e));
                // Leaves without a commit. StockDocId and IsNew have not been touched, so the card
                // is still a new document with the same base and can be stored again.
                return -1;
            }
        }
        // An exception from the commit skips everything below, so the card does not take on the
        // key of a document that was not stored.
        t.commit();
    }
    // Assigned only after the commit. Any earlier, the base key would be lost and a failed insert
    // would leave the card pointing at a missing document.
    StockDocId = newId;
    setWindowTitle(QStringLiteral("Складской документ ID: ") + QString::number(newId));
    // From here on AddTitleStockDocClick updates the document instead of inserting another one.
    IsNew = false;
    UpdateNewDocButtons();
    RefreshLineRemains();
    ui->cxButtonCreateOnBase->setEnabled(false);
    // The dataset has to move on to the new document: ArmReserveRelease and RunReserveRelease read
    // the base document's key from its row.
    ADOQueryStockDoc->close();
    ADOQueryStockDoc->paramByName(DocKey).setValue(newId);
    ADOQueryStockDoc->open();
    return newId;
}

// Stores the header, the goods lines and the custom fields of an existing document. Returns true
// once they are committed; on false HeaderModified and the save button keep their state, so the
// user can try again.
bool Tfrm_StockDocCard::UpdateStockDocHeader()
{
    if (!ValidateStockDocHeader())
        return false;
    // Must run before the update, because it reads the state stored in the database. After the
    // procedure has written a final state, the test for "not final yet" would fail and the reserve
    // question would never be asked.
    const bool armed = ArmReserveRelease();
    ado::StoredProc& p = *ADOStoredProcUpdateStockDoc;
    auto set = [&p](const char* name, const QVariant& value) { p.paramByName(QLatin1String(name)).setValue(value); };
    // The transaction is created inside the try, so it has ended before the handler shows its
    // message and reloads the lines.
    try {
        set("ID_LIST_STOCK_DOC", StockDocId);
        set("ID_STOCK", SelectedKey(ui->cxLookupComboBoxStock));
        set("ID_STOCK_TARGET", SelectedKey(ui->cxLookupComboBoxStockTarget));
        set("ID_STOCK_DOC_TYPE", SelectedKey(ui->cxLookupComboBoxDocType));
        set("ID_STOCK_DOC_STATE", SelectedKey(ui->cxLookupComboBoxState));
        set("ID_MANAGER", ADOQueryManagers->active() && !ADOQueryManagers->isEmpty()
                              ? ADOQueryManagers->fieldByName(QStringLiteral("ID_MANAGER")).value()
                              : QVariant());
        set("ID_COMPANY", keyOrNull(CompanyId));
        set("NUM_DOC", cxButtonEditDocNum->text());
        set("ID_CURRENCY", SelectedKey(ui->cxLookupComboBoxCurrency));
        set("DATE_DOC", QDateTime(ui->dxDateEditDateDoc->date(), QTime(0, 0)));
        set("COMMENT", textOrNull(ui->MemoComment->toPlainText()));
        set("ID_SPR_REQUIS", SelectedKey(ui->cxLookupComboBoxRequisite));
        set("NA_OSNOV_COMPANY", textOrNull(ui->cxComboActionBaseOn->currentText()));
        set("ID_CONTACT_MAN", SelectedKey(cxLookupComboBoxCompanyContactMan));
        set("ID_REQUIS_COMPANY", SelectedKey(cxLookupComboBoxRequisiteYur));
        set("ID_LIST_REQUIS_FIZ", SelectedKey(cxLookupComboBoxRequisiteFiz));
        set("NA_OSNOV_CLIENT", textOrNull(cxComboBoxCompanyActionBasedOn->currentText()));
        // the header, the goods lines and the custom fields: all of them or none
        ado::Transaction t(*DataModule1->ADOConnection1);
        p.execProc();
        // The edits waiting in the three datasets are posted inside the same transaction; an
        // exception from any of them keeps the commit from being reached.
        PostIfModified(ADOQueryStockDoc);
        PostIfModified(ADOQueryStockDocTovar);
        PostIfModified(ADOQueryAddFileds);
        t.commit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка сохрания: ") + ExceptionText(e));
        // what the card shows again matches what is stored; the edits stay on screen
        quietly([&] {
            if (!IsDataSetModified(ADOQueryStockDocTovar))
                ReopenLines();
        });
        return false;
    }
    HeaderModified = false;
    ui->ButtonSaveDoc->setEnabled(false);
    // The document is already committed, so declining the question or choosing no state for the
    // reserve does not undo the save, and the result is still true.
    if (armed)
        quietly([&] { RunReserveRelease(); });
    return true;
}

// --- numbers ---

void Tfrm_StockDocCard::LastNumberClick()
{
    // With nothing chosen the conversion gives 0, so the test for less than 1 covers both a
    // missing choice and a zero key.
    const int type = SelectedKey(ui->cxLookupComboBoxDocType).toInt();
    const int requis = SelectedKey(ui->cxLookupComboBoxRequisite).toInt();
    if (type < 1 || requis < 1) {
        QStringList lines;
        if (type < 1)
            lines << QStringLiteral("Не указан тип документа!");
        if (requis < 1)
            lines << QStringLiteral("Не выбраны Ваши реквизиты!!");
        DataModule1->ShowInfoMessage(lines.join(QLatin1Char('\n')));
        return;
    }
    try {
        ado::Query* q = ADOQueryGetMaxDocNumber;
        // Closed before the parameters change, so that the open below runs again with the type,
        // year and requisites now on the card.
        q->close();
        q->paramByName(QStringLiteral("ID_STOCK_DOC_TYPE")).setValue(type);
        q->paramByName(QStringLiteral("YEAR_DOC")).setValue(QString::number(ui->dxDateEditDateDoc->date().year()));
        q->paramByName(QStringLiteral("ID_SPR_REQUIS")).setValue(requis);
        q->open();
        // the stored number with the largest numeric part, as it is: the user changes it
        cxButtonEditDocNum->setText(q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("NUMBER")).asString());
        q->close();
        // The number was put in by code, but it is still a change of the header that has to be
        // saved.
        MarkHeaderModified();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Counts the documents with the same number, type, year and own requisites; a count of 0 means the
// number is free. The year comes from the date on the card, so the same number may be used again
// in another year.
bool Tfrm_StockDocCard::CheckStockDocNumberUnique()
{
    ado::Query* q = ADOQueryCheckDocNumber;
    bool unique = true;
    try {
        q->close();
        // The text goes in untrimmed, just as the insert stores it, so that the number checked is
        // the number written.
        q->paramByName(QStringLiteral("NUM_DOC")).setValue(cxButtonEditDocNum->text());
        q->paramByName(QStringLiteral("ID_STOCK_DOC_TYPE")).setValue(SelectedKey(ui->cxLookupComboBoxDocType));
        q->paramByName(QStringLiteral("YEAR_DOC")).setValue(QString::number(ui->dxDateEditDateDoc->date().year()));
        // no own requisites match no own requisites
        q->paramByName(QStringLiteral("ID_SPR_REQUIS")).setValue(SelectedKey(ui->cxLookupComboBoxRequisite));
        q->open();
        unique = q->fieldByName(QStringLiteral("C")).asInteger() < 1;
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
        // A failed check counts as "not unique": the insert must not go on with a number nobody
        // has compared.
        unique = false;
    }
    // Done after success and after failure alike, so the next check starts from a closed query.
    quietly([&] { q->close(); });
    if (!unique)
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Данный тип документа с таким номером уже существует, увеличите порядковый номер документа."));
    return unique;
}

// --- states ---

void Tfrm_StockDocCard::StateChanged()
{
    MarkHeaderModified();
    const QVariant value = SelectedKey(ui->cxLookupComboBoxState);
    if (!value.isValid()) {
        // With 0 the next choice has no known previous state, so it is accepted without the check
        // of remains.
        StateId = 0;
        return;
    }
    ado::Query* states = DataModule1->ADOQueryStockDocState;
    // False also when the states are not loaded or the key is not among them. Each call may move
    // the current row of the states dataset, which belongs to the data module, so do not rely on
    // its position afterwards.
    auto isFinal = [&](int id) {
        return states->active() && states->locate(QStringLiteral("ID_STOCK_DOC_STATE"), id)
               && states->fieldByName(QStringLiteral("IS_FINAL")).asInteger() == 1;
    };
    // isFinal gives false for an unknown state as well. This flag keeps a previous state that
    // cannot be found from passing for a non-final one.
    const bool previousFound = StateId != 0 && states->active()
                               && states->locate(QStringLiteral("ID_STOCK_DOC_STATE"), StateId);
    // a stored outgoing document going from a non-final to a final state: its lines must
    // leave every good at its minimum
    if (Entity == 2 && StockDocId >= 1 && ADOQueryStockDoc->active() && isFinal(value.toInt()) && previousFound
        && !isFinal(StateId)) {
        // StateId changes only on acceptance or when the choice is cleared, so it still holds the
        // last accepted state. Both refusals below put this one back into the combo box.
        const int previous = StateId;
        try {
            // Pending line edits are posted before the remains are read again, so that the check
            // does not run beside unsaved quantities.
            PostIfModified(ADOQueryStockDocTovar);
            RefreshLineRemains();
            ADOQueryRemainsTovar->close();
            ADOQueryRemainsTovar->open();
            bool below = false;
            ADOQueryStockDocTovar->forEachRow([&](int row) {
                // The walk over the rows is not broken off; once one line has failed, the
                // remaining rows return at once.
                if (below)
                    return;
                const QVariant good = ADOQueryStockDocTovar->value(row, ADOQueryStockDocTovar->fieldIndex(QStringLiteral("ID_TOVAR")));
                // A line without a good, or with a good absent from the remains, is passed over
                // and does not block the change of state.
                if (!good.isValid() || good.isNull())
                    return;
                if (!ADOQueryRemainsTovar->locate(QStringLiteral("ID_TOVAR"), good))
                    return;
                const double remains = ADOQueryRemainsTovar->fieldByName(QStringLiteral("REMAINS_TOVAR")).asFloat();
                const QVariant min = ADOQueryStockDocTovar->value(row, ADOQueryStockDocTovar->fieldIndex(QStringLiteral("MIN_QNT")));
                // A missing minimum counts as 0. With remains 5 and minimum 8 the difference is -3
                // and the change is refused; with 8 and 8 it is 0 and passes. The line's own
                // quantity is not subtracted here.
                if (remains - (min.isNull() ? 0.0 : min.toDouble()) < 0)
                    below = true;
            });
            if (below) {
                DataModule1->ShowInfoMessage(QStringLiteral(
                    "В документе есть позиции, остаток по которым после закрытия документа станет меньше минимального. "
                    "Наименование таких товаров в этих позициях выделенно красным. Смена статуса отменена!"));
                // Returns before the acceptance part, so StateId, IsFinalState and the lock of the
                // lines still belong to the previous state.
                SelectKey(ui->cxLookupComboBoxState, previous);
                return;
            }
        } catch (const std::exception& e) {
            // If the remains cannot be checked, the final state is refused just as if a good had
            // fallen below its minimum.
            SelectKey(ui->cxLookupComboBoxState, previous);
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка проверки остатков: ") + ExceptionText(e));
            return;
        }
    }
    // acceptance
    const int now = SelectedKey(ui->cxLookupComboBoxState).toInt();
    // Set before ApplyFinalStateLock, which reads it to decide what may be edited.
    IsFinalState = isFinal(now);
    StateId = now;
    RefreshLineRemains();
    ApplyFinalStateLock();
}

// Derives the editable parts from IsFinalState, CanEdit and DesignMode, so it can be called again
// after any of them changes. It does not touch the state combo box, which leaves the user a way
// back from a final state.
void Tfrm_StockDocCard::ApplyFinalStateLock()
{
    const bool v = !IsFinalState;
    const bool editable = v && CanEdit && !DesignMode;
    // The date follows the state and design mode but not CanEdit, unlike the lines below.
    ui->dxDateEditDateDoc->setEnabled(v && !DesignMode);
    cxGridTovarDBTableView->setEditing(editable);
    ButtonAddLine->setEnabled(editable);
    ButtonDeleteLine->setEnabled(editable);
    // Needs unsaved line changes besides the right to edit, so it has to be worked out again when
    // the lines change.
    ButtonSaveLines->setEnabled(editable && LinesModified());
    ActionDeleteMarkedLines->setEnabled(editable);
}

void Tfrm_StockDocCard::AddTitleStockDocClick()
{
    if (!IsNew) {
        // a stored document: the same button saves it
        if (UpdateStockDocHeader())
            ui->ButtonSaveDoc->setEnabled(false);
        return;
    }
    // IsFinalState comes from StateChanged. Storing is refused because the lock would then keep
    // the user from entering any goods.
    if (IsFinalState) {
        DataModule1->ShowInfoMessage(QStringLiteral(
            "Вы создаете документ с финальным статусом. В документе с финальным статусом список товаров не доступен "
            "для редактирования. Выберите не финальный статус и попробуйте еще раз."));
        return;
    }
    // The result is not needed: SaveNewStockDoc reports its own failures and updates the card
    // itself.
    SaveNewStockDoc();
}

// --- reserve release ---

bool Tfrm_StockDocCard::ArmReserveRelease()
{
    // A document without a base cannot release a reserve, so the query is spared.
    if (!ADOQueryStockDoc->active() || ADOQueryStockDoc->isEmpty()
        || ADOQueryStockDoc->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC_BASE")).isNull())
        return false;
    try {
        ado::Query q(DataModule1->ADOConnection1);
        // Reads the types and states as stored, not as chosen on the card. The inner join drops
        // the row if the base document no longer exists; the left joins keep it when a type or
        // state is missing, and the comparisons below then decide.
        q.setSql(QStringLiteral(
            "SELECT T.ID_STOCK_DOC_ENTITY, S.IS_FINAL, TB.ID_STOCK_DOC_ENTITY AS ID_STOCK_DOC_ENTITY_BASE,\n"
            " SB.IS_FINAL AS IS_FINAL_BASE\n"
            "FROM LIST_STOCK_DOC D\n"
            " INNER JOIN LIST_STOCK_DOC B ON (B.ID_LIST_STOCK_DOC = D.ID_LIST_STOCK_DOC_BASE)\n"
            " LEFT JOIN LIST_SPR_STOCK_DOC_TYPE T ON (T.ID_STOCK_DOC_TYPE = D.ID_STOCK_DOC_TYPE)\n"
            " LEFT JOIN LIST_SPR_STOCK_DOC_STATE S ON (S.ID_STOCK_DOC_STATE = D.ID_STOCK_DOC_STATE)\n"
            " LEFT JOIN LIST_SPR_STOCK_DOC_TYPE TB ON (TB.ID_STOCK_DOC_TYPE = B.ID_STOCK_DOC_TYPE)\n"
            " LEFT JOIN LIST_SPR_STOCK_DOC_STATE SB ON (SB.ID_STOCK_DOC_STATE = B.ID_STOCK_DOC_STATE)\n"
            "WHERE D.ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
        q.paramByName(DocKey).setValue(ADOQueryStockDoc->fieldByName(DocKey).value());
        q.open();
        if (q.isEmpty())
            return false;
        // True only for an outgoing document (entity 2) that is not final yet and whose base is a
        // reserve (entity 5) in a final state. This is half of the condition; RunReserveRelease
        // checks after the save that the document has become final.
        return q.fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY")).asInteger() == 2
               && q.fieldByName(QStringLiteral("IS_FINAL")).asInteger() != 1
               && q.fieldByName(QStringLiteral("ID_STOCK_DOC_ENTITY_BASE")).asInteger() == 5
               && q.fieldByName(QStringLiteral("IS_FINAL_BASE")).asInteger() == 1;
    } catch (const std::exception&) {
        // An error here only means that the reserve question is not asked; it must not stop the
        // user from saving the document.
        return false;
    }
}

void Tfrm_StockDocCard::RunReserveRelease()
{
    // Read again after the commit, because the test below needs the state just stored, not the one
    // loaded earlier.
    ADOQueryStockDoc->close();
    ADOQueryStockDoc->paramByName(DocKey).setValue(StockDocId);
    ADOQueryStockDoc->open();
    // Together with ArmReserveRelease this catches the step from non-final to final. If the
    // document was saved in another non-final state, nothing is asked.
    if (ADOQueryStockDoc->isEmpty() || ADOQueryStockDoc->fieldByName(QStringLiteral("IS_FINAL_STATE")).asInteger() != 1)
        return;
    if (!DataModule1->AskYesNo(
            QStringLiteral("Текущий документ создан на основании документа резерва. Изменить статус резерва на нефинальный?")))
        return;
    // Stays 0 when the picker is closed without a choice, and the reserve is then left alone.
    int chosen = 0;
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectStockDocState"), true);
        picker.Set("PickMode", true);
        if (picker.ShowModal() == 1)
            chosen = picker.Get("SelectedStateId").toInt();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    if (chosen == 0)
        return;
    ado::Command* c = DataModule1->ADOCommand_all;
    c->setCommandText(QStringLiteral("UPDATE LIST_STOCK_DOC SET ID_STOCK_DOC_STATE = :ID_STOCK_DOC_STATE "
                                     "WHERE ID_LIST_STOCK_DOC = :ID_LIST_STOCK_DOC"));
    c->paramByName(QStringLiteral("ID_STOCK_DOC_STATE")).setValue(chosen);
    // The row updated is the base document, not the one on the card; its key comes from the
    // dataset reopened above.
    c->paramByName(DocKey).setValue(ADOQueryStockDoc->fieldByName(QStringLiteral("ID_LIST_STOCK_DOC_BASE")).value());
    // Runs after the transaction of the save has ended, so the reserve's new state is stored
    // separately from the document.
    c->execute();
}

// --- printing ---

void Tfrm_StockDocCard::ButtonPrintDocClick()
{
    // The document is saved before printing, and a failed save, already reported to the user,
    // stops the print.
    if (!UpdateStockDocHeader())
        return;
    // A recomputation of the amount in words may still be waiting; it is done now so that the
    // report does not take the old wording.
    if (m_wordsQueued)
        RecomputeAmountInWords();
    try {
        stock::PrintStockDoc(this);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка формирования отчета: ") + ExceptionText(e));
    }
}

namespace stock {

// Errors are not caught here; they pass to ButtonPrintDocClick, which shows them. The report works
// with the given card, so the card must exist until the call returns.
void PrintStockDoc(Tfrm_StockDocCard* Card)
{
    // the print window of the card's current document, deleted when the print is done
    Tfrm_StockDocCardReport report(Card);
    report.PrintStockDoc();
}

} // namespace stock
