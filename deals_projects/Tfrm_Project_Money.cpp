// The project card's money: the page "ФИНАНСЫ" (the project's payments, added and opened
// through the payment cards, the payment mark stored as soon as it is chosen) and the
// commission of the general page with its payment to the project's responsible user.
#include "Tfrm_Project.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "Querytools.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_Project.h"
#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolBar>
#include <exception>

namespace {

// Here the name serves as the parameter of the payments query and of the project query in the new
// payment's card.
const QString ProjectKey = QStringLiteral("ID_LIST_PROJECT_COMPANY");

// a number typed or shown in an editor: blanks and group separators aside, a comma as
// the point; nothing when the text is no number
std::optional<ado::Decimal> EditorNumber(const QString& Text)
{
    // Accepts what ProjectMoneyText and Qt locales produce: U+00A0 and U+202F are the no-break
    // spaces used between digit groups. "1 234,50" becomes 1234.50. A comma is taken as the
    // decimal sign, so "1,234" is read as 1.234 and not as a thousand.
    QString t = Text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return ado::Decimal::fromString(t);
}

} // namespace

// ",0.00;-,0.00": digit groups, two places, a minus before a negative amount
QString ProjectMoneyText(const ado::Decimal& Value)
{
    // Rounds first, then splits the text into sign, whole part and fraction, and puts it together
    // with the locale's separators. With a space and a comma, -1234567.891 becomes "-1 234
    // 567,89". The sign is taken off before grouping because the loop counts characters as digits.
    QString t = Value.rounded(2).toString(2);
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t.remove(0, 1);
    // A text without a point is all whole part and gets "00" as its fraction.
    const int point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QStringLiteral("00") : t.mid(point + 1);
    const QLocale locale;
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever the number of digits left is a multiple of three: in
        // 1234567 before the 2 and the 5. The test for i > 0 keeps 123456 from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += whole.at(i);
    }
    // A small negative amount such as -0.004 rounds to zero and is shown without the minus.
    const bool zero = Value.rounded(2).isZero();
    return (negative && !zero ? QStringLiteral("-") : QString()) + grouped + locale.decimalPoint() + fraction;
}

// --- "ФИНАНСЫ" ---

void Tfrm_Project::BuildPaymentsPage()
{
    // Sets up the commands, columns, totals and handlers of the payments grid. It has to run
    // before the list is first opened: the AfterOpen handler set at its end is what fills the
    // choices of the payment form and mark cells.
    grid::TableView* v = cxGridManyView;
    ado::Query* list = ADOQuery_many;
    // The tool bar must already be a child of the card under this name, since the commands are
    // added to it directly.
    auto* bar = findChild<QToolBar*>(QStringLiteral("cxGridManyViewBar"));
    auto command = [this, bar](const char* name, const QString& caption, void (Tfrm_Project::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    PaymentsAdd = command("PaymentsAdd", QStringLiteral("Добавить"), &Tfrm_Project::PaymentsAddClick);
    PaymentsOpen = command("PaymentsOpen", QStringLiteral("Подробней"), &Tfrm_Project::PaymentsOpenClick);
    command("PaymentsRefresh", QStringLiteral("Обновить"), &Tfrm_Project::RefreshPaymentsList);
    // Disabled until the card enables it elsewhere. This state governs the button, the Insert key
    // and PaymentsAddClick alike, so adding is switched on or off in one place.
    PaymentsAdd->setEnabled(false);
    bar->setWindowTitle(QStringLiteral("Финансы"));

    // The order here is the order in which the columns are added. Hidden ones are created as well,
    // so code that looks up a column by field name finds it whether it is shown or not.
    const struct {
        const char* field;
        const char* caption;
        bool shown;
    } columns[] = {{"ID_MANY", "ID", false},
                   {"NAPR_MONY", "Направление", true},
                   {"DATE_MANY", "Дата", true},
                   {"TIME_MONY", "Время", false},
                   {"NAME_SCHET", "Счет", true},
                   {"SUM_VALUTA", "Сумма валюта", true},
                   {"NAME_VALUTA", "Валюта", true},
                   {"KURS_PEREVOD", "Курс", false},
                   {"SUM_RUB", "Сумма", true},
                   {"TIP_DOCUMENT", "Документ", false},
                   {"NUMBER_DOC", "№ Док.", false},
                   {"DATA_DOC", "Дата док.", false},
                   {"SUMMA", "Сумма док.", false},
                   {"ID_PRIZNAK_MANY", "Форма оплаты", true},
                   {"ID_SUB_PRIZNAK_MANY", "Признак оплаты", true},
                   {"color_status", "", true},
                   {"STAT_NAME_MONY", "Статья", true},
                   {"AGENT_NAME", "Агент", false},
                   {"MANAGER_NAME", "Ответственный", true},
                   {"MANAGER_NAME_CREATOR", "Добавил", false},
                   {"DISCRIPT_GROUP_COMPANY", "Отдел", false},
                   {"ID_LIST_PROJECT_COMPANY", "№ Проекта", false},
                   {"NAME_PROJECT", "Проект", false},
                   {"month", "Месяц", false},
                   {"DOP_PRIM", "Примечание", true},
                   {"DATE_ADD", "Дата добавления", false},
                   {"MANAGER_NAME_UPD", "Изменил", false},
                   {"DATE_UPD", "Дата изменения", false}};
    for (const auto& c : columns) {
        const QString field = QLatin1String(c.field);
        // The object name is this prefix plus the field name. OnEditValuePosting below recognises
        // the payment mark column by the full name, so a change of the prefix has to be made there
        // too.
        grid::Column* column = v->addColumn(QStringLiteral("GridDBBandedTableViewMONY") + field);
        column->setFieldName(field);
        // The captions are Cyrillic and need UTF-8; the field names are plain ASCII, for which
        // Latin-1 is enough.
        column->setCaption(QString::fromUtf8(c.caption));
        column->setVisible(c.shown);
        // Only the payment mark, the payment form and the note can be edited in the grid.
        column->setReadOnly(field != QLatin1String("ID_SUB_PRIZNAK_MANY") && field != QLatin1String("ID_PRIZNAK_MANY")
                            && field != QLatin1String("DOP_PRIM"));
    }
    // The column has an empty caption to stay narrow in the header, so this text names it instead.
    v->columnByFieldName(QStringLiteral("color_status"))->setAlternateCaption(QStringLiteral("Метка цветом признака"));
    v->columnByFieldName(QStringLiteral("color_status"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Color));
    v->columnByFieldName(QStringLiteral("DOP_PRIM"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::Memo));
    // the sums in the footer and in the group rows; the count under "Направление"
    for (const char* field : {"SUM_VALUTA", "SUM_RUB"}) {
        grid::Column* c = v->columnByFieldName(QLatin1String(field));
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->setFooterSummary(grid::SummaryKind::Sum);
        c->setGroupSummary(grid::SummaryKind::Sum);
        // Only the shown text is changed, the value stays as it is. A text that is no number, such
        // as that of an empty cell, is left alone.
        c->OnGetDisplayText = [](grid::Column*, int, QString& text) {
            if (const auto d = ado::Decimal::fromString(text))
                text = ProjectMoneyText(*d);
        };
        // Totals arrive as values and not as text, hence the separate conversion; the result has
        // the same form as the cells above it.
        c->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) {
            if (ado::Decimal::canConvert(value))
                text = ProjectMoneyText(ado::Decimal::fromVariant(value));
        };
    }
    v->columnByFieldName(QStringLiteral("NAPR_MONY"))->setFooterSummary(grid::SummaryKind::Count);
    v->setEmptyText(QStringLiteral("<Нет финансов>"));

    // an outgoing payment: its direction cell in light red, except in the focused row
    v->OnCustomDrawCell = [list](grid::TableView*, grid::TableView::CellDraw& Cell) {
        // Leaves all other cells, and drawing calls without a record or column, in their usual
        // colours.
        if (Cell.focused || Cell.record < 0 || !Cell.column
            || Cell.column->fieldName().compare(QStringLiteral("NAPR_MONY"), Qt::CaseInsensitive) != 0)
            return;
        const int direction = list->fieldIndex(QStringLiteral("NAPR_MONY"));
        // The comparison is with the exact word the query returns. If the field is missing from
        // the query, the negative index keeps the cell uncoloured.
        if (direction >= 0 && list->value(Cell.record, direction).toString() == QStringLiteral("РАСХОД"))
            Cell.background = QColor(255, 102, 102);
    };
    // the payment mark is stored as soon as it is chosen and the list read again (failures
    // of these two steps pass quietly); the other cells wait for "Сохранить" or Enter
    v->OnEditValuePosting = [this](grid::TableView*, grid::Column* Column, bool& Post) {
        // Refuses the grid's own posting for all columns; the payment mark is then posted by hand
        // below.
        Post = false;
        if (Column->objectName() != QLatin1String("GridDBBandedTableViewMONYID_SUB_PRIZNAK_MANY"))
            return;
        // Posting and reading again are guarded apart, so that a refused post does not stop the
        // list from being refreshed and the grid shows what is stored.
        quietly([this] { ADOQuery_many->post(); });
        quietly([this] { RefreshPaymentsList(); });
    };
    v->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& Handled) {
        // Marks the double click as dealt with, so the grid does not act on it as well.
        Handled = true;
        PaymentsOpenClick();
    };
    // Return is the main key and Enter the one on the number pad; Qt reports them as different
    // keys.
    connect(v, &grid::TableView::keyPressed, this, [this](int Key) {
        if (Key == Qt::Key_Insert && PaymentsAdd->isEnabled())
            PaymentsAddClick();
        else if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
            PaymentsOpenClick();
    });
    // the payment forms and marks offered in the cells, read again with the list
    list->AfterOpen = [this](ado::DataSet&) {
        // Runs at each opening of the list, refreshes included. Each lookup has its own guard, so
        // if the payment forms cannot be read the marks are still filled.
        for (auto [lookup, field, key, text] :
             {std::tuple{DataModule1->ADOQuery_FORM_OPL, "ID_PRIZNAK_MANY", "ID_PRIZNAK_MANY", "DISCRIPTION"},
              std::tuple{DataModule1->ADOQuery_PRIZNAK_OPL, "ID_SUB_PRIZNAK_MANY", "ID_SUB_PRIZNAK_MANY",
                         "DISCRIPTION_SUB_MANY"}})
            quietly([&] {
                if (!lookup)
                    return;
                // An open query would keep its old rows, so it is closed first to pick up forms
                // and marks added meanwhile.
                lookup->close();
                lookup->open();
                FillLookupColumn(cxGridManyView->columnByFieldName(QLatin1String(field)), lookup, QLatin1String(key),
                                 QLatin1String(text));
            });
    };
}

void Tfrm_Project::RefreshPaymentsList()
{
    ado::Query* payments = ADOQuery_many;
    // Without a query text there is nothing to open, and the call does nothing.
    if (payments->SQL().text().isEmpty())
        return;
    if (payments->active()) {
        // The key of the focused payment is taken before the rows are replaced, so that the focus
        // can return to the same payment even if its position changed. With no focused row the key
        // is 0.
        const int record = cxGridManyView->focusedRecord();
        const int key = record >= 0 ? payments->value(record, payments->fieldIndex(QStringLiteral("ID_MANY"))).toInt() : 0;
        DataModule1->ReopenAndLocate(key, payments, QStringLiteral("ID_MANY"));
    } else {
        // The project is bound only on this path. An open list keeps the project it was opened
        // with, so it has to be closed before it can show another one.
        payments->paramByName(ProjectKey).setValue(ProjectId);
        payments->open();
    }
}

void Tfrm_Project::PaymentsAddClick()
{
    // Repeats the test of the Insert key, so that the command keeps to the state of its action
    // however it is called.
    if (!PaymentsAdd->isEnabled())
        return;
    try {
        TModalWindow card(QStringLiteral("Tfrm_InsertMany"), true);
        card.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"))
            ->paramByName(QStringLiteral("id_company"))
            .setValue(CompanyKey());
        // The card receives the project's list itself, which lets it work on the rows shown behind
        // it.
        card.SetObject("CallerQuery", ADOQuery_many);
        // the new payment belongs to this project
        auto* project = card.Component<ado::Query>(QStringLiteral("ADOQuery_PROJECT"));
        // Closed first, so that the query runs with this project's key even if the card had opened
        // it on creation.
        project->close();
        project->paramByName(ProjectKey).setValue(ProjectId);
        project->open();
        // The same kind goes to OpenPaymentCard and to the Tfrm_UpdateMany card below; keep the
        // three in step.
        card.Set("CallerKind", 2);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_Project::PaymentsOpenClick()
{
    ado::Query* list = ADOQuery_many;
    // an empty or closed list says so, as every payments list does
    if (!list->active() || list->isEmpty()) {
        // Key 0 stands for no payment; the shared function is called just for its message, so the
        // wording is the same everywhere.
        DataModule1->OpenPaymentCard(list, 0, 2);
        return;
    }
    const int record = cxGridManyView->focusedRecord();
    // A list with rows can still have none in focus, for example with the focus on a group row,
    // and then there is no key to read.
    if (record < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    try {
        // the payment card keeps its counterparty buttons: a project's payment may change hands
        TModalWindow card(QStringLiteral("Tfrm_UpdateMany"), true);
        card.SetObject("CallerQuery", list)
            .Set("PaymentId", list->value(record, list->fieldIndex(QStringLiteral("ID_MANY"))).toInt())
            .Set("CallerKind", 2);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// --- the commission ---

void Tfrm_Project::ComputeCommission()
{
    // 1. and 2. the totals and rates as shown; an empty text or no number counts as 0
    auto value = [](QLineEdit* Edit) { return EditorNumber(Edit->text()).value_or(ado::Decimal()); };
    // Half-typed input does no harm: an empty field or a lone minus makes its own product 0 and
    // leaves the other two. Totals of 10000, 2000 and 3000 with rates 5, 10 and 0 give 50000 +
    // 20000 + 0 = 70000, shown as 700.
    const ado::Decimal sum = value(ui->DBEdit_S_PR) * value(ui->DBEdit_COM_RATE1)
                             + value(ui->DBEdit_SS_PR) * value(ui->DBEdit_COM_RATE2)
                             + value(ui->DBEdit_MARGIN) * value(ui->DBEdit_COM_RATE3);
    // 3. and 4. per cent, exactly, in the shortest text
    QString text;
    try {
        // Dividing by 100 moves the point two places, so two more decimals than the sum has keep
        // the result exact, up to the limit of 30. For 1234.50 at 2.5 the sum is 3086.25 and the
        // commission 30.8625, with no zeros at the end.
        text = sum.divided(100, std::min(sum.scale() + 2, 30)).toShortString();
    } catch (const std::exception&) {
        // A division that fails shows 0, so that no commission of earlier values stays on the
        // screen.
        text = QStringLiteral("0");
    }
    ui->DBEdit_COMMISSION->setText(text);
}

void Tfrm_Project::DebitCommissionClick()
{
    // the payment belongs to the project and adds a payment: both rights are needed
    if (!m_canEdit) {
        // Both rights are tested before the question, so nobody confirms a payment that is then
        // refused.
        DataModule1->ShowPlainMessage(QStringLiteral("У Вас недостаточно прав доступа для изменения этого проекта."));
        return;
    }
    // Tested separately because a user may edit projects and still be barred from adding payments.
    if (DataModule1->ModuleRights.value(5).BlockAddButton) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("У Вас недостаточно прав доступа для добавления финансовых операций."));
        return;
    }
    // 1. the question ("проeкт" and "cделать" with Latin letters, as users know the text)
    if (!DataModule1->AskYesNo(QStringLiteral("Данная функция добавит финансовую операцию (выплата комиссии ответственному "
                                              "за выполненный про")
                               + QLatin1Char('e') + QStringLiteral("кт).  Вы действительно хотите ") + QLatin1Char('c')
                               + QStringLiteral("делать это ?")))
        return;
    // the amount as shown, before anything is stored
    const std::optional<ado::Decimal> amount = EditorNumber(ui->DBEdit_COMMISSION->text());
    // Unlike ComputeCommission, an empty or unreadable text is not taken as 0 here: no payment is
    // stored for it.
    if (!amount) {
        DataModule1->ShowPlainMessage(QStringLiteral("Сумма комиссии не рассчитана: выплата не выписана."));
        return;
    }
    // 2. the project's responsible user and the counterparty that stands for that user
    ado::Query* responsible = ADOQuery_MANAGER_VED;
    // A closed query and one without rows both give 0, which the next test turns into a message.
    const int manager = responsible->active() && !responsible->isEmpty()
                            ? responsible->fieldByName(QStringLiteral("ID_MANAGER")).asInteger()
                            : 0;
    if (manager <= 0) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("У проекта не указан ответственный: выплачивать комиссию некому, выплата не выписана."));
        return;
    }
    try {
        ado::Query* check = ADOQuery_CHECK_MANAGER_COMPANY;
        // The query object is reused from run to run, so it is closed before it gets the new key.
        check->close();
        check->paramByName(QStringLiteral("ID_MANAGER")).setValue(manager);
        check->open();
        // The value is copied out before the query closes, since its row is gone afterwards. No
        // row gives an empty value, which counts as no counterparty just as a key of 0 does.
        const QVariant company = check->isEmpty() ? QVariant() : check->fieldByName(QStringLiteral("ID_COMPANY")).value();
        check->close();
        // 3. not yet a counterparty: the user is made one, the command is run again
        if (company.isNull() || company.toInt() <= 0) {
            {
                // The inner block destroys the dialog before the message below appears.
                TModalWindow dialog(QStringLiteral("Tfrm_InsertManagerAsCompany"), true);
                dialog.Set("ManagerId", manager);
                dialog.Set("CompanyName", responsible->fieldByName(QStringLiteral("F_NAME")).asString());
                dialog.ShowModal();
            }
            // Nothing is paid in this run, and the dialog's outcome is not examined. The next run
            // looks the counterparty up afresh, so after a cancelled dialog the user simply
            // arrives here again.
            DataModule1->ShowPlainMessage(QStringLiteral("Теперь, можно повторить операцию расходования комиссии."));
            return;
        }
        // 4. the expense, by the current user, on the project
        const QDateTime now = QDateTime::currentDateTime();
        // The procedure object is shared between runs, so the parameters without a value are set
        // to empty explicitly and nothing remains from an earlier payment. Both sums get the same
        // amount, in line with the two rates of 1.
        ado::StoredProc* add = ADOStoredProc_ADD_DEBIT_COMMISSION;
        auto set = [add](const char* name, const QVariant& value) { add->paramByName(QLatin1String(name)).setValue(value); };
        set("ID_COMPANY", company.toInt());
        set("ID_PRIZNAK_MANY", 1);
        set("ID_SUB_PRIZNAK_MANY", 2);
        set("ID_VALUTA", QVariant());
        set("SUM_VALUTA", amount->toVariant());
        set("SUM_RUB", amount->toVariant());
        set("DATE_MANY", now);
        set("ID_DOC", QVariant());
        set("DOP_PRIM", QVariant());
        set("ID_NAPR", 2);
        set("ID_LIST_PROJECT_COMPANY", ProjectId);
        set("ID_LIST_SPR_STAT_MONY", QVariant());
        set("ID_LIST_SPR_LIST_SCHETS_MONY", QVariant());
        set("ID_LIST_SPR_AGENT_MONY", QVariant());
        set("TIME_MONY", QVariant());
        set("KURS_PEREVOD", 1);
        set("ID_MANAGER", CurrentUserId());
        set("KURS_RUR", 1);
        set("MANAGER_NAME_ADD", CurrentUserName());
        set("DATE_ADD", now);
        set("ID_MANAGER_CREATOR", CurrentUserId());
        // The only step here that stores the payment. If it fails, the method ends with the error
        // and the message of success is not reached.
        add->execProc();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
        return;
    }
    // 5. the list shows it
    quietly([this] { RefreshPaymentsList(); });
    // The list is refreshed quietly just before, so a failed refresh cannot hide that the payment
    // was added and lead the user to pay twice.
    DataModule1->ShowPlainMessage(
        QStringLiteral("Финансовая операция добавлена, подробности в разделе этой формы [Финансы]."));
}
