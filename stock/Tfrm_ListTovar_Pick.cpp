// The goods catalogue's pick modes: the goods the user chose written into the caller's
// target: the goods lines of a project (add, replace a line), of a sales document (add,
// replace a line), of a stock document (kits with their components), or the
// composition of a kit.
#include "Tfrm_ListTovar.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_StockDocCard.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include <QMetaObject>
#include <QHash>

namespace {

// The key has the same name in the catalogue, in the targets' datasets and in the stock procedure,
// so GoodKey serves both for reading a picked good and for writing it.
const QString GoodKey = QStringLiteral("ID_TOVAR");
const QString NameField = QStringLiteral("DISCRIPTION_TOVAT");
// The catalogue keeps the unit symbol under this name, while the targets call it ED_IZM_TOVAR, so
// it has to be mapped by hand wherever a good is copied.
const QString UnitSymbolField = QStringLiteral("ED_IZM_TOVAR_NAME");
const QString NothingPicked = QStringLiteral("Не выбрано ни одной позиции для добавления.");
const QString NotAdded = QStringLiteral("Запись не добавлена ");

QString quoted(const QString& Text) { return QLatin1Char('"') + Text + QLatin1Char('"'); }

// the row the failed insert left behind, dropped
void cancelQuietly(ado::DataSet* DataSet)
{
    // The failure may have come before insert() took effect or after post() had finished, so
    // cancel() is called only while IsDataSetModified reports a pending change. Without the cancel
    // the half-filled row would still be open when the next good is inserted.
    quietly([DataSet] {
        if (IsDataSetModified(DataSet))
            DataSet->cancel();
    });
}

} // namespace

// Record numbers count from 0, so 0 is a valid answer and -1 stands for no row. A grid focus that
// ADOQueryTovar has no record for also gives -1.
int Tfrm_ListTovar::FocusedPickRecord() const
{
    const int focused = cxGridItemsDBTableView->focusedRecord();
    return focused >= 0 && ADOQueryTovar->hasRecord(focused) ? focused : -1;
}

// Marked rows win and the focused row is only a fallback: with rows 2, 5 and 7 marked and the
// focus on 9, the result is 2, 5, 7. The list is empty when nothing is marked and nothing usable
// is focused.
QList<int> Tfrm_ListTovar::PickedRecords() const
{
    QList<int> records = GetMarkedRecords(cxGridItemsDBTableView);
    if (records.isEmpty() && FocusedPickRecord() >= 0)
        records.append(FocusedPickRecord());
    return records;
}

// A field missing from the catalogue query gives an empty QVariant, not an error, so a misspelt
// name shows up only as an empty value in the target.
QVariant Tfrm_ListTovar::PickedValue(int Record, const QString& Field) const
{
    const int index = ADOQueryTovar->fieldIndex(Field);
    return index < 0 ? QVariant() : ADOQueryTovar->value(Record, index);
}

bool Tfrm_ListTovar::SaleEmbargo(int Record) const
{
    // 'True' / 'False' as the flag is kept, or a number
    const QVariant value = PickedValue(Record, QStringLiteral("IS_SALE_EMBARGO"));
    if (value.isNull())
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double n = text.toDouble(&number);
    return number && n != 0;
}

// Turns the grid's choice into record numbers and hands them to the method for PickMode. The
// adding modes 1, 3, 5 and 10 take the whole list, the replacing modes 2 and 4 a single record.
// Mode 0 does nothing, without a message.
void Tfrm_ListTovar::AddCheckedGoodsToTarget()
{
    if (PickMode == 0)
        return;
    const QList<int> records = PickedRecords();
    if (records.isEmpty()) {
        DataModule1->ShowPlainMessage(NothingPicked);
        return;
    }
    // a line is replaced by the focused good alone, whatever else is marked
    const int focused = FocusedPickRecord();
    // Rows can be marked while none is focused, so a filled list does not prove that there is a
    // focused record. Without this test -1 would reach the replace methods as a record number.
    if ((PickMode == 2 || PickMode == 4) && focused < 0) {
        DataModule1->ShowPlainMessage(NothingPicked);
        return;
    }
    switch (PickMode) {
    case 1:
        AddToProject(records);
        break;
    case 2:
        ReplaceProjectLine(focused);
        break;
    case 3:
        AddToDocument(records);
        break;
    case 4:
        ReplaceDocumentLine(focused);
        break;
    case 5:
        AddToStockDocument(records);
        break;
    case 10:
        AddToComposition(records);
        break;
    default:
        break;
    }
}

// --- mode 1: goods lines of a project ---

void Tfrm_ListTovar::AddToProject(const QList<int>& Records)
{
    // One procedure object serves all the goods, and each pass sets the same full set of
    // parameters, so no value of the previous good is carried over. TargetId is the project here;
    // in mode 10 it is the kit.
    ado::StoredProc add(DataModule1->ADOConnection1);
    add.setProcedureName(QStringLiteral("ADD_LIST_TOVAR_PROJECT"));
    int added = 0;
    // The try stands inside the loop: a good that fails gets its own message and the following
    // ones are still added. There is no common transaction, so the goods stored before a failure
    // stay stored.
    for (int record : Records) {
        try {
            auto set = [&](const char* name, const QVariant& value) {
                add.paramByName(QLatin1String(name)).setValue(value);
            };
            set("ID_TOVAR", PickedValue(record, GoodKey));
            set("ID_LIST_PROJECT_COMPANY", TargetId);
            set("DISCRIPTION_TOVAT", PickedValue(record, NameField));
            set("CODE", PickedValue(record, QStringLiteral("CODE")));
            set("PRICE_TOVAR", PickedValue(record, QStringLiteral("PRICE_TOVAR")));
            set("ED_IZM_TOVAR", PickedValue(record, UnitSymbolField));
            set("UNITID", PickedValue(record, QStringLiteral("UNITID")));
            set("SS_PRICE_TOVAR", PickedValue(record, QStringLiteral("SS_PRICE_TOVAR")));
            set("PRIM_TOVAR", PickedValue(record, QStringLiteral("PRIM_TOVAR")));
            set("NDS", PickedValue(record, QStringLiteral("NDS")));
            add.execProc();
            ++added;
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(NotAdded + ExceptionText(e));
        }
    }
    // The procedure writes past TargetQuery, so the new lines appear there only after it is closed
    // and opened again. This is skipped when nothing was added or no query was given.
    if (added == 0 || !TargetQuery)
        return;
    try {
        TargetQuery->close();
        TargetQuery->open();
        TargetQuery->last();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(NotAdded + ExceptionText(e));
    }
}

// --- mode 2: one project line takes another good ---

void Tfrm_ListTovar::ReplaceProjectLine(int Record)
{
    try {
        ado::Command update(DataModule1->ADOConnection1);
        // Only the columns named here change. PRIM_TOVAR, which AddToProject passes for a new
        // line, is not among them.
        update.setCommandText(QStringLiteral(
            "UPDATE LIST_TOVAR_PROJECT SET ID_TOVAR = :ID_TOVAR, DISCRIPTION_TOVAT = :DISCRIPTION_TOVAT, CODE = :CODE,\n"
            " PRICE_TOVAR = :PRICE_TOVAR, SS_PRICE_TOVAR = :SS_PRICE_TOVAR, ED_IZM_TOVAR = :ED_IZM_TOVAR,\n"
            " UNITID = :UNITID, NDS = :NDS\n"
            "WHERE ID = :ID_TOVAR_UPDATE"));
        // The loop relies on the catalogue field and the parameter having the same name. The unit
        // symbol differs in name and is set separately below.
        for (const char* f : {"ID_TOVAR", "DISCRIPTION_TOVAT", "CODE", "PRICE_TOVAR", "SS_PRICE_TOVAR", "UNITID", "NDS"})
            update.paramByName(QLatin1String(f)).setValue(PickedValue(Record, QLatin1String(f)));
        update.paramByName(QStringLiteral("ED_IZM_TOVAR")).setValue(PickedValue(Record, UnitSymbolField));
        // Two ids with similar names meet here: ID_TOVAR is the good being put in, ID_TOVAR_UPDATE
        // the project line that receives it. Swapping them would change some other line.
        update.paramByName(QStringLiteral("ID_TOVAR_UPDATE")).setValue(TargetLineId);
        update.execute();
        // the project card's goods lines read again, on the replaced line
        if (TargetQuery)
            DataModule1->ReopenAndLocate(TargetLineId, TargetQuery, QStringLiteral("ID"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(NotAdded + ExceptionText(e));
    }
}

// --- mode 3: goods lines of a sales document ---

void Tfrm_ListTovar::AddToDocument(const QList<int>& Records)
{
    if (!TargetQuery)
        return;
    // Refusals and errors are gathered over the whole loop and shown in one window at the end, so
    // a long pick is not interrupted good by good.
    QStringList texts;
    int added = 0;
    // UNITID is optional in the target's dataset. It is looked up once before the loop and written
    // only where the field exists.
    const bool hasUnitId = TargetQuery->fieldIndex(QStringLiteral("UNITID")) >= 0;
    for (int record : Records) {
        const QString name = PickedValue(record, NameField).toString();
        // An embargo drops just this good and the loop goes on. The test stands before insert(),
        // so there is no row to cancel.
        if (SaleEmbargo(record)) {
            texts << QStringLiteral("У товара ") + quoted(name) + QStringLiteral(" установлен запрет продаж");
            continue;
        }
        try {
            // The line is written through the target's own dataset, unlike in mode 1, so it is
            // there after post() without a new reading. A new line starts with quantity 1 and
            // discount 0, and the catalogue price goes into PRICE1_NOT_D.
            TargetQuery->insert();
            TargetQuery->fieldByName(GoodKey).setValue(PickedValue(record, GoodKey));
            TargetQuery->fieldByName(QStringLiteral("TOVAR_DOC")).setValue(name);
            TargetQuery->fieldByName(QStringLiteral("PRICE1_NOT_D")).setValue(PickedValue(record, QStringLiteral("PRICE_TOVAR")));
            TargetQuery->fieldByName(QStringLiteral("ED_IZM_TOVAR")).setValue(PickedValue(record, UnitSymbolField));
            TargetQuery->fieldByName(QStringLiteral("NDS")).setValue(PickedValue(record, QStringLiteral("NDS")));
            TargetQuery->fieldByName(QStringLiteral("DISCOUNT")).setValue(ado::Decimal(0).toVariant());
            if (hasUnitId)
                TargetQuery->fieldByName(QStringLiteral("UNITID")).setValue(PickedValue(record, QStringLiteral("UNITID")));
            TargetQuery->fieldByName(QStringLiteral("KOL_VO")).setValue(ado::Decimal(1).toVariant());
            TargetQuery->post();
            ++added;
        } catch (const std::exception& e) {
            // The open row is dropped before the next pass calls insert() again; the error text is
            // kept for the common message.
            cancelQuietly(TargetQuery);
            texts << QStringLiteral("Ошибка при добавлении товара ") + quoted(name) + QStringLiteral(" в список товаров: ")
                         + ExceptionText(e);
        }
    }
    if (!texts.isEmpty())
        DataModule1->ShowInfoMessage(texts.join(QLatin1Char('\n')));
    if (added > 0) {
        try {
            TargetQuery->last();
        } catch (const std::exception&) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка обновления списка товаров"));
        }
    }
}

// --- mode 4: one line of a sales document takes another good ---

void Tfrm_ListTovar::ReplaceDocumentLine(int Record)
{
    // With a single good there is nothing else to go on with, so an embargo ends the replacement
    // and the line stays as it was.
    if (SaleEmbargo(Record)) {
        DataModule1->ShowInfoMessage(QStringLiteral("Проверьте возможность продажи данной товарной позиции."));
        return;
    }
    try {
        // the document card's own replace command, then its "Обновить" of the lines
        QObject* card = CallerCard.data();
        // The slot is found by name at run time, so its name and the order and types of the
        // arguments must match the card's declaration; the compiler does not check this. The
        // direct connection runs it before invokeMethod returns, so the refresh below comes after
        // the change. The result is false when there is no card or no matching slot, and true
        // means only that the slot was called.
        const bool done =
            card
            && QMetaObject::invokeMethod(card, "ADOCommand_UPDATE_TOVAR_NAME", Qt::DirectConnection,
                                         Q_ARG(int, TargetLineId), Q_ARG(QString, PickedValue(Record, NameField).toString()),
                                         Q_ARG(QVariant, PickedValue(Record, GoodKey)),
                                         Q_ARG(QVariant, PickedValue(Record, QStringLiteral("PRICE_TOVAR"))),
                                         Q_ARG(QString, PickedValue(Record, UnitSymbolField).toString()),
                                         Q_ARG(QVariant, PickedValue(Record, QStringLiteral("UNITID"))),
                                         Q_ARG(QVariant, PickedValue(Record, QStringLiteral("NDS"))));
        if (!done) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка изменения товара в документе: ")
                                          + QStringLiteral("не задана карточка документа."));
            return;
        }
        QMetaObject::invokeMethod(card, "dxBarButtonRefreshListTovarClick", Qt::DirectConnection);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка изменения товара в документе: ") + ExceptionText(e));
    }
}

// --- mode 5: goods lines of a stock document ---

int Tfrm_ListTovar::AddGoodToStockDocument(int GoodId, Tfrm_StockDocCard* Card, const QVariant& Qnt,
                                           const QVariant& ParentId)
{
    // Runs the card's stored procedure for one line and gives back its return value, which the
    // caller uses as the parent of a kit's component lines. An empty ParentId makes a line of its
    // own. Errors are not caught here, so that AddToStockDocument can leave its transaction
    // without a commit.
    ado::StoredProc& add = *Card->ADOStoredProcAddGoodFromDirectory;
    add.close();
    add.paramByName(QStringLiteral("ID_LIST_STOCK_DOC")).setValue(Card->StockDocId);
    add.paramByName(QStringLiteral("PARENT_ID")).setValue(ParentId);
    add.paramByName(GoodKey).setValue(GoodId);
    // A CompanyId of 0 or less means no company and is passed as null, not as a number.
    add.paramByName(QStringLiteral("ID_COMPANY")).setValue(Card->CompanyId > 0 ? QVariant(Card->CompanyId) : QVariant());
    add.paramByName(QStringLiteral("QNT")).setValue(Qnt);
    add.execProc();
    return add.paramByName(QStringLiteral("@RETURN_VALUE")).asInteger();
}

void Tfrm_ListTovar::AddToStockDocument(const QList<int>& Records)
{
    // The cast gives null both when no card was set and when the caller is another kind of form,
    // so one test covers both.
    auto* card = qobject_cast<Tfrm_StockDocCard*>(CallerCard.data());
    if (!card) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не задана форма карточки складского документа"));
        return;
    }
    QList<int> goods;
    for (int record : Records)
        goods.append(PickedValue(record, GoodKey).toInt());
    QStringList texts;
    int added = 0;
    try {
        // the components of all the picked goods in one reading
        QStringList ids;
        for (int good : goods)
            ids << QString::number(good);
        // The ids go in as one text parameter, such as "12,15,40". If this reading fails, the
        // method ends before any line is stored, because a kit could not be told from a plain
        // good.
        ADOQuery_Composition->close();
        ADOQuery_Composition->paramByName(QStringLiteral("ID_TOVARS")).setValue(ids.join(QLatin1Char(',')));
        ADOQuery_Composition->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось добавить позицию в список товаров: ") + ExceptionText(e));
        return;
    }
    // Maps a kit's id to its (component, quantity) pairs: rows 12/30/2 and 12/31/1 give 12 -> (30,
    // 2), (31, 1). A good without rows has no entry and is added below as a plain line.
    QHash<int, QList<std::pair<int, QVariant>>> components;
    const int kitField = ADOQuery_Composition->fieldIndex(GoodKey);
    const int childField = ADOQuery_Composition->fieldIndex(QStringLiteral("ID_TOVAR_CHILD"));
    const int qntField = ADOQuery_Composition->fieldIndex(QStringLiteral("QNT"));
    ADOQuery_Composition->forEachRow([&](int row) {
        components[ADOQuery_Composition->value(row, kitField).toInt()].append(
            {ADOQuery_Composition->value(row, childField).toInt(), ADOQuery_Composition->value(row, qntField)});
    });
    const QVariant one = ado::Decimal(1).toVariant();
    for (int good : goods) {
        // a kit and its components are stored together or not at all
        try {
            const auto parts = components.value(good);
            if (parts.isEmpty()) {
                AddGoodToStockDocument(good, card, one, QVariant());
            } else {
                // The transaction covers only what goes over ADOConnection1, so the card's
                // procedure has to run on that connection. An exception from any of the lines
                // skips the commit.
                ado::Transaction t(*DataModule1->ADOConnection1);
                // The kit's line goes first because its id is the PARENT_ID of the component
                // lines. The kit has quantity 1, so the components take their quantities
                // unmultiplied. A component is not itself looked up in the map, so a kit inside a
                // kit is not unfolded here.
                const int line = AddGoodToStockDocument(good, card, one, QVariant());
                for (const auto& [child, qnt] : parts)
                    AddGoodToStockDocument(child, card, qnt, line);
                t.commit();
            }
            // Counts picked goods, not stored lines: a kit with two components adds 1. Only the
            // difference between zero and more matters below.
            ++added;
        } catch (const std::exception& e) {
            texts << QStringLiteral("Не удалось добавить позицию в список товаров: ") + ExceptionText(e) + QLatin1Char('\n');
        }
    }
    if (!texts.isEmpty())
        DataModule1->ShowInfoMessage(texts.join(QLatin1Char('\n')));
    if (added > 0)
        RefreshKeepPosition(card->cxGridTovarDBTableView, card->ADOQueryStockDocTovar,
                            QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"));
}

// --- mode 10: the composition of a kit ---

void Tfrm_ListTovar::AddToComposition(const QList<int>& Records)
{
    if (!TargetQuery)
        return;
    // Each good becomes a row linking the kit, TargetId, to the picked good as its child. The
    // quantity is not set here.
    for (int record : Records) {
        try {
            TargetQuery->insert();
            TargetQuery->fieldByName(GoodKey).setValue(TargetId);
            TargetQuery->fieldByName(QStringLiteral("ID_TOVAR_CHILD")).setValue(PickedValue(record, GoodKey));
            TargetQuery->post();
            // The composition is read again after every post, so the next insert starts from the
            // rows as stored. The reading is inside the try, so an error at this point can also
            // come after the row was saved.
            TargetQuery->close();
            TargetQuery->open();
        } catch (const std::exception& e) {
            cancelQuietly(TargetQuery);
            DataModule1->ShowPlainMessage(NotAdded + ExceptionText(e));
        }
    }
}
