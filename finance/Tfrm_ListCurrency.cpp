/*
 * Shows the currency classifier in a generic reference-list window and lets the user put a
 * currency into use. ListShape hands the base class the query, columns and gestures, and the base
 * class drives the editing. CheckRow adds the code rules to the base checks, and ApplyGate extends
 * the access right to the choice button. Choosing saves a pending edit, activates the currency in
 * the database, and then refreshes this list and the list of active currencies if that window
 * exists.
 */
#include "Tfrm_ListCurrency.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ActiveCurrency.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "ui_Tfrm_ListCurrency.h"
#include <QAbstractButton>
#include <QRegularExpression>

Tfrm_ListCurrency* frm_ListCurrency = nullptr;

void CheckCurrencyCodes(const QString& LetterCode, const QString& NumericCode)
{
    // Both patterns are static, so they are compiled once and reused for later rows.
    static const QRegularExpression letters(QStringLiteral("^[A-Z]{3}$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{3}$"));
    // An empty code skips its check, so a currency may lack either code: "USD" passes, "usd" and
    // "US" are refused.
    if (!LetterCode.isEmpty() && !letters.match(LetterCode).hasMatch())
        throw ado::Error(QStringLiteral("Буквенный код валюты: 3 заглавные буквы латинского алфавита."));
    if (!NumericCode.isEmpty() && !digits.match(NumericCode).hasMatch())
        throw ado::Error(QStringLiteral("Числовой код валюты: 3 цифры 0..9."));
}

// Static because the constructor passes its result to the base class before this object exists.
TReferenceListShape Tfrm_ListCurrency::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Общероссийский классификатор валют");
    // Priority and the active flag are selected without getting a column in the grid.
    s.SelectSql = QStringLiteral("SELECT CURRENCYID, CURRENCYCode, CURRENCYCodeName, CURRENCYNomSg, CURRENCYPriority, "
                                 "CURRENCYIsActive FROM LIST_CURRENCY ORDER BY CURRENCYID");
    s.UpdateTable = QStringLiteral("LIST_CURRENCY");
    s.KeyField = QStringLiteral("CURRENCYID");
    s.NameField = QStringLiteral("CURRENCYNomSg");
    s.Columns = {{QStringLiteral("CURRENCYCode"), QStringLiteral("Код"), 70},
                 {QStringLiteral("CURRENCYCodeName"), QStringLiteral("Код букв."), 80, 3},
                 {s.NameField, QStringLiteral("Наименование"), 300, 50}};
    s.ChoiceButton = QStringLiteral("ToolButton1");
    s.DoubleClick = TReferenceListShape::Gesture::WhileChoiceEnabled;
    s.EnterOnRow = TReferenceListShape::Gesture::WhileChoiceEnabled;
    s.EmptyText = QStringLiteral("<В списке нет валют>");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_ListCurrency::Tfrm_ListCurrency(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ListCurrency>())
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the controls to be bound.
    BindControls();
}

Tfrm_ListCurrency::~Tfrm_ListCurrency()
{
    // Another instance may have taken over the global pointer, so it is cleared only if it still
    // points here.
    if (frm_ListCurrency == this)
        frm_ListCurrency = nullptr;
}

void Tfrm_ListCurrency::ApplyGate(bool Allowed)
{
    // Choosing changes the database as editing does, so its button follows the same right.
    TReferenceListWindow::ApplyGate(Allowed);
    if (ChoiceButton)
        ChoiceButton->setEnabled(Allowed);
}

void Tfrm_ListCurrency::CheckRow(ado::DataSet& Data)
{
    TReferenceListWindow::CheckRow(Data);
    const ado::Field code = Data.fieldByName(QStringLiteral("CURRENCYCode"));
    // The code is stored as a number and loses its leading zeros; padding restores them before the
    // pattern check, so 8 becomes "008". NULL becomes empty text and counts as no code.
    const QString numeric = code.value().isNull() ? QString() : QString::number(code.asInteger()).rightJustified(3, '0');
    if (!code.value().isNull() && (code.asInteger() < 0 || code.asInteger() > 999))
        throw ado::Error(QStringLiteral("Числовой код валюты: 3 цифры 0..9."));
    CheckCurrencyCodes(Data.fieldByName(QStringLiteral("CURRENCYCodeName")).asString(), numeric);
}

void Tfrm_ListCurrency::ChooseClick()
{
    if (!ChoiceEnabled() || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    QString name;
    try {
        // A row still being edited is saved first, and a refused save cancels the choice.
        if (ADOQuery_SELECT->state() != ado::DataSetState::Browse && !SaveClick())
            return;
        // Id and name are taken before the refresh, which re-reads the list; the name is needed
        // again for the question at the end.
        const int id = ADOQuery_SELECT->fieldByName(QStringLiteral("CURRENCYID")).asInteger();
        name = ADOQuery_SELECT->fieldByName(QStringLiteral("CURRENCYNomSg")).asString();
        ado::Query command(DataModule1->ADOConnection1);
        // The activation is a database function, so it is called through a SELECT whose result is
        // not read.
        command.setSql(QStringLiteral("SELECT dbo.SET_CURRENCY_ACTIVE(:ID, true)"));
        command.paramByName(QStringLiteral("ID")).setValue(id);
        command.execSql();
        RefreshClick();
        if (frm_ActiveCurrency)
            frm_ActiveCurrency->ReloadKeeping();
    } catch (const std::exception& e) {
        if (DataModule1)
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  добавления: ") + ExceptionText(e));
        // Leaves the window open and skips the question, which would claim that the currency was
        // activated.
        return;
    }
    // Yes keeps the window open for another currency, No closes it.
    if (!DataModule1->AskYesNo(QStringLiteral("Валюта [") + name
                               + QStringLiteral("] активирована. Желаете продолжить выбор валют из справочника?")))
        close();
}
