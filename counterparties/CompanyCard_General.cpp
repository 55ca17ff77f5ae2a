// The header of the card's general page and its service menu: the reference-list
// pickers of the header fields, the holding, favourites, hand-over, curators, the
// history of changes, public access, the print-out, the hand-over history, the message
// to the responsible user, the agent; and the private card's personal fields with the
// full name built from surname, name and patronymic.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "Tfrm_NewTxtNotePad.h"
#include "Tfrm_TempMessage.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "layout/DataEditor.h"
#include "registry/Registry.h"
#include "report/Report.h"
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Runs the header of the card: gives its editors their buttons, opens the dialogs behind them and
// behind the service menu, and wires the personal editors of a private person. The pickers and the
// agent commands put ADOQuery1 into edit and do not post it, while a change of public access runs
// its own UPDATE at once. HeaderGate stands before the transfer, the curators and both access
// commands. While m_readingPersonal is set, the handlers of the personal fields return without
// writing, so loading values does not count as an edit.
const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
const QString DateMask = QStringLiteral("__.__.____");

// A null or unreadable value gives an empty string instead of a made-up date. 5 March 2021,
// 7:08:09 becomes "05.03.2021 07:08:09".
QString dateTimeText(const QVariant& Value)
{
    const QDateTime t = Value.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

// the personal editors of the private card and their columns
const char* const PersonalText[][2] = {
    {"EditFAM_FIZ", "FAM_FIZ"},
    {"EditNAME_FIZ", "NAME_FIZ"},
    {"EditOTCH_FIZ", "OTCH_FIZ"},
    {"EditFAM_LAT_FIZ", "FAM_LAT_FIZ"},
    {"EditNAME_LAT_FIZ", "NAME_LAT_FIZ"},
    {"EditROD_DEYATEL_FIZ", "ROD_DEYATEL"},
    {"EditMESTO_RABOT_FIZ", "MESTO_RABOT_FIZ"},
    {"EditDOLGNOST_RABOT_FIZ", "DOLGNOST_RABOT_FIZ"},
    {"EditADDRESS_RABOT_FIZ", "ADDRESS_RABOT_FIZ"},
    {"EditM_RJD_ANKT", "M_RJD_ANKT"},
    {"EditCOUNTRY_RJD_ANKT", "COUNTRY_RJD_ANKT"},
    {"EditGRAJD_ANKT", "GRAJD_ANKT"},
    {"EditPASPORT_LOCAL_SER", "PASPORT_LOCAL_SER"},
    {"EditPASPORT_LOCAL_NUMBER", "PASPORT_LOCAL_NUMBER"},
    {"EditPASPORT_LOCAL_KEM", "PASPORT_LOCAL_KEM"},
    {"EditPASPORT_LOCAL_NUMB_PODRAZDEL", "PASPORT_LOCAL_NUMB_PODRAZDEL"},
    {"EditPASPORT_ZAGRAN_SER", "PASPORT_ZAGRAN_SER"},
    {"EditPASPORT_ZAGRAN_NUMBER", "PASPORT_ZAGRAN_NUMBER"},
    {"EditPASPORT_ZAGRAN_KEM", "PASPORT_ZAGRAN_KEM"},
};
// Each pair is a widget's object name and its column. Unlike the text editors above, the combos
// and dates are not bound to DataSource1: ReadPersonalFields fills them, and the handlers
// connected in BuildPersonalFields write them back.
const char* const PersonalCombos[][2] = {
    {"ComboPOL_ANKT", "POL_ANKT"}, {"ComboSEM_POLOJ_ANKT", "SEM_POLOJ_ANKT"}, {"ComboPASPORT_ZAGRAN_TIP", "PASPORT_ZAGRAN_TIP"}};
const char* const PersonalDates[][2] = {{"MaskDR_COMPANY", "DR_COMPANY"},
                                        {"MaskPASPORT_LOCAL_DATE", "PASPORT_LOCAL_DATE"},
                                        {"MaskPASPORT_ZAGRAN_DATE", "PASPORT_ZAGRAN_DATE"},
                                        {"MaskPASPORT_ZAGRAN_FINAL", "PASPORT_ZAGRAN_FINAL"}};

// the text box of the data editor that shows Field of Source (null when none)
QLineEdit* lineEditOf(QObject* Form, ado::DataSource* Source, const QString& Field)
{
    // The search covers nested children and stops at the first match, so with two editors on one
    // column the first one found is used.
    for (auto* editor : Form->findChildren<layout::DataEditor*>())
        if (editor->dataSource() == Source && editor->dataField().compare(Field, Qt::CaseInsensitive) == 0) {
            // A button editor wraps its text box, so the box has to be asked for. For other kinds
            // the cast below gives null when the editor is not a line edit, and callers must allow
            // for that.
            if (auto* buttons = qobject_cast<grid::ButtonEditor*>(editor->editorWidget()))
                return buttons->lineEdit();
            return qobject_cast<QLineEdit*>(editor->editorWidget());
        }
    return nullptr;
}

} // namespace

// --- the header's editors and buttons ---

// the buttons of the header editors (called while the general page is built)
void TCompanyCard::HeaderEditorButtons(const QString& Name, grid::EditorProperties& Props)
{
    // These editors get the default button, and the click passes the column, not the editor, to
    // HeaderPicker. An editor that is missing here and in the branches below keeps the properties
    // it came with.
    const struct { const char* editor; const char* field; } pickers[] = {
        {"EditCOUNTRY_COMPANY", "COUNTRY_COMPANY"}, {"EditCITY", "CITY"},
        {"EditREGION", "REGION"},                   {"EditROD_DEYATEL", "ROD_DEYATEL"},
        {"EditINFORM_IN_COMPANY", "INFORM_IN_COMPANY"}, {"EditADRES", "ADRES"}};
    for (const auto& p : pickers)
        if (Name == QLatin1String(p.editor)) {
            Props.kind = grid::EditorKind::ButtonEdit;
            const QString field = QLatin1String(p.field);
            // The column name is captured by value because the click comes long after this loop
            // has ended.
            Props.onButtonClick = [this, field](QObject*, int) { HeaderPicker(field); };
            return;
        }
    if (Name == QLatin1String("EditHOLDING")) {
        Props.kind = grid::EditorKind::ButtonEdit;
        // The click handler receives the button's position: 0 adds to a holding, 1 views it.
        // Reordering this list means changing the handler too.
        Props.buttons = {grid::EditorButton{}, grid::EditorButton{grid::EditorButton::Text, QStringLiteral("Просмотр")}};
        Props.onButtonClick = [this](QObject*, int index) { index == 0 ? HoldingAddClick() : HoldingViewClick(); };
    } else if (Name == QLatin1String("EditMG")) {
        Props.kind = grid::EditorKind::ButtonEdit;
        Props.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("СООБЩЕНИЕ")}};
        Props.onButtonClick = [this](QObject*, int) { MessageToManagerClick(); };
    } else if (Name == QLatin1String("EditURL_COMPANY")) {
        Props.allowedSchemes = {QStringLiteral("http"), QStringLiteral("https")};
    }
}

// Swaps the plain agent box for one with buttons, adds the hidden editor that carries the agent's
// id, and prepares the favourites button and the history query. GroupBoxConig and DataSource1 must
// exist by then.
void TCompanyCard::BuildHeaderCommands()
{
    // "Агент:": "[X]" and the search dialog; the hidden editor of ID_AGENT in the configurator box
    if (auto* old = findChild<QLineEdit*>(QStringLiteral("ButtonEdit_Agent"))) {
        grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        // Here position 0 is "[X]", which clears the agent, and position 1 opens the search,
        // matching the index test in the handler.
        props.buttons = {grid::EditorButton{grid::EditorButton::Text, QStringLiteral("[X]")}, grid::EditorButton{}};
        props.onButtonClick = [this](QObject*, int index) { index == 0 ? AgentClearClick() : AgentPickClick(); };
        auto* agent = new grid::ButtonEditor(props);
        agent->lineEdit()->setReadOnly(true);
        // replaceWidget hands back the old layout item, which now belongs to the caller, hence the
        // delete. The replaced widget itself is not destroyed by it and is deleted separately.
        if (QLayout* holder = old->parentWidget()->layout())
            delete holder->replaceWidget(old, agent);
        delete old;
        // AgentPickClick and AgentClearClick look the editor up by this name, so it takes over the
        // name of the box it replaces.
        agent->setObjectName(QStringLiteral("ButtonEdit_Agent"));
    }
    // Never shown to the user, but needed: AgentPickClick finds its text box through lineEditOf
    // and lets the search dialog write the chosen id there.
    auto* idAgent = new layout::DataEditor(grid::EditorProperties::ofKind(grid::EditorKind::Text), GroupBoxConig);
    idAgent->setObjectName(QStringLiteral("DBEdit_IDAgent"));
    idAgent->setDataBinding(DataSource1, QStringLiteral("ID_AGENT"));
    idAgent->hide();

    if (auto* favourite = findChild<QToolButton*>(QStringLiteral("ButtonFavorites"))) {
        favourite->setText(QStringLiteral("В избранные"));
        favourite->setToolTip(QStringLiteral("Избранные контрагенты"));
        favourite->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(favourite, &QToolButton::clicked, this, [this] { FavouritesClick(); });
    }
    ADOQuery_LIST_HISTORY = NewQuery(QStringLiteral("ADOQuery_LIST_HISTORY"),
                                     QStringLiteral("SELECT * FROM LIST_HISTORY_SAVE_COMPANY WHERE ID_COMPANY = :ID_COMPANY ORDER BY ID"));
}

// Menu commands are matched by object name, so renaming an action without changing this chain
// makes it do nothing, with no error. Unknown names are ignored.
void TCompanyCard::ServiceCommand(QAction* Command)
{
    const QString name = Command->objectName();
    if (name == QLatin1String("N_TRANSFER"))
        TransferClick();
    else if (name == QLatin1String("N_CURATORS"))
        CuratorsClick();
    else if (name == QLatin1String("N_PRINT"))
        PrintCardClick();
    else if (name == QLatin1String("N_DELEGATIONS"))
        DelegationsClick();
    else if (name == QLatin1String("N_OPEN_ACCESS"))
        OpenAccessClick();
    else if (name == QLatin1String("N_CLOSE_ACCESS"))
        CloseAccessClick();
    else if (name == QLatin1String("N_HISTORY"))
        HistoryClick();
}

// A reference-list picker writes the chosen text into the row's field: the row goes into
// edit first, so the choice waits for "Сохранить".
void TCompanyCard::HeaderPicker(const QString& Field)
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    const QString country = ADOQuery1->fieldByName(QStringLiteral("COUNTRY_COMPANY")).asString();
    try {
        QString window;
        // The column decides which window opens. Anything not named here falls through to the
        // address builder, which is how ADRES and ADDRESS_RABOT_FIZ reach it; a new picker column
        // needs its own branch.
        if (Field == QLatin1String("COUNTRY_COMPANY") || Field == QLatin1String("COUNTRY_RJD_ANKT")
            || Field == QLatin1String("GRAJD_ANKT"))
            window = QStringLiteral("Tfrm_SelectCountry");
        else if (Field == QLatin1String("CITY"))
            window = QStringLiteral("Tfrm_SelectCity");
        else if (Field == QLatin1String("REGION"))
            window = QStringLiteral("Tfrm_ShowSpr");
        else if (Field == QLatin1String("ROD_DEYATEL"))
            window = QStringLiteral("Tfrm_ListSprRodDeayt");
        else if (Field == QLatin1String("INFORM_IN_COMPANY"))
            window = QStringLiteral("Tfrm_ListSprInformInCompany");
        else if (Field == QLatin1String("DOLGNOST_RABOT_FIZ"))
            window = QStringLiteral("Tfrm_SelectSprDescriptContactMan");
        else
            window = QStringLiteral("Tfrm_BuildAddress");
        TModalWindow w(window, false);
        if (window == QLatin1String("Tfrm_SelectCity")) {
            w.Set("PickMode", 1);
            // The filter is applied only when the row has a country. Without one the city list
            // opens with no country filter set from here.
            if (!country.isEmpty()) {
                w.Set("Country", country);
                w.Invoke("ApplyCountryFilter");
            }
            // Both targets point at the card's row, so the dialog can fill in the country together
            // with the city.
            w.Set("CityField", QStringLiteral("CITY")).SetObject("CityFieldDataSet", ADOQuery1);
            w.Set("CountryField", QStringLiteral("COUNTRY_COMPANY")).SetObject("CountryFieldDataSet", ADOQuery1);
        } else if (window == QLatin1String("Tfrm_BuildAddress")) {
            // the builder writes into the editors' texts; the row takes them afterwards
            QList<std::pair<QString, QLineEdit*>> targets{{Field, lineEditOf(this, DataSource1, Field)}};
            // The main address also covers city and country, while the workplace address has a
            // single target, its own editor.
            if (Field == QLatin1String("ADRES"))
                targets << std::pair{QStringLiteral("CITY"), lineEditOf(this, DataSource1, QStringLiteral("CITY"))}
                        << std::pair{QStringLiteral("COUNTRY_COMPANY"),
                                     lineEditOf(this, DataSource1, QStringLiteral("COUNTRY_COMPANY"))};
            // The order must match that of targets. For ADRES all three properties are set; for
            // ADDRESS_RABOT_FIZ the loop runs once and sets only AddressEdit.
            const char* const properties[] = {"AddressEdit", "CityEdit", "CountryEdit"};
            for (int i = 0; i < targets.size(); ++i)
                w.SetObject(properties[i], targets[i].second);
            if (ADOQuery1->state() == ado::DataSetState::Browse)
                ADOQuery1->edit();
            w.ShowModal();
            // Only texts that differ from the row are assigned, so untouched columns are not
            // rewritten. A target whose editor was not found is null and is skipped.
            for (const auto& [field, line] : targets)
                if (line && line->text() != ADOQuery1->fieldByName(field).asString())
                    ADOQuery1->fieldByName(field).setValue(line->text());
            return;
        } else {
            // This window is a general list and has to be told which table to read, here the
            // regions.
            if (window == QLatin1String("Tfrm_ShowSpr"))
                w.Set("SqlText", QStringLiteral("SELECT * FROM S_REGION"));
            if (window == QLatin1String("Tfrm_ListSprRodDeayt")
                || window == QLatin1String("Tfrm_ListSprInformInCompany"))
                w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
            w.Set("TargetField", Field).SetObject("TargetFieldDataSet", ADOQuery1);
        }
        // The dialog writes straight into ADOQuery1, so the row must be in edit before it opens.
        // The test for Browse leaves a row that is already being edited or inserted as it is.
        if (ADOQuery1->state() == ado::DataSetState::Browse)
            ADOQuery1->edit();
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Asks first and opens the list of holdings only on a yes. Nothing is written here: the dialog
// receives the company's id and the card's query and does the rest. With no row the name in the
// question is simply blank.
void TCompanyCard::HoldingAddClick()
{
    const QString name = ADOQuery1->isEmpty() ? QString() : ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    try {
        if (!DataModule1->AskYesNo(QStringLiteral("Вы хотите добавить компанию ") + name
                                   + QStringLiteral(" в состав какого либо из холдингов?")))
            return;
        TModalWindow w(QStringLiteral("Tfrm_ListHoldings"), true);
        w.Set("CompanyId", CurrentCompanyId()).SetObject("CardCompanyQuery", ADOQuery1);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Opens the same window as HoldingAddClick, but with ToolButton1 disabled and the list narrowed to
// the holding in the card's row. A company without a holding gets a message and no window.
void TCompanyCard::HoldingViewClick()
{
    const QString name = ADOQuery1->isEmpty() ? QString() : ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    const QString holding = ADOQuery1->isEmpty() ? QString() : ADOQuery1->fieldByName(QStringLiteral("HOLDING_NAME")).asString();
    try {
        if (holding.isEmpty()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Компания ") + name
                                          + QStringLiteral(" не входит в состав ни одного из холдингов."));
            return;
        }
        TModalWindow w(QStringLiteral("Tfrm_ListHoldings"), true);
        w.Set("CompanyId", CurrentCompanyId()).SetObject("CardCompanyQuery", ADOQuery1);
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), false);
        // the holdings shown: those of exactly this name (a value, never a filter text)
        w.Set("HoldingNameFilter", holding);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::FavouritesClick()
{
    const int id = CurrentCompanyId();
    // Without a valid id there is nothing to mark, and the list of favourites is kept through the
    // main window, so both are needed.
    if (id <= 0 || !MainWindowLink)
        return;
    try {
        // The call flips the mark and returns the new state. The icon is set from that result, not
        // from what the button showed before, so the two cannot drift apart here.
        const bool on = MainWindowLink->ToggleFavouriteCompany(id);
        if (auto* favourite = findChild<QToolButton*>(QStringLiteral("ButtonFavorites"))) {
            favourite->setIcon(style()->standardIcon(on ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
            favourite->setProperty("ImageIndex", on ? 1 : 0);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// "Передать другому": only a user who may edit the counterparty hands it over
void TCompanyCard::TransferClick()
{
    if (!HeaderGate())
        return;
    try {
        TModalWindow w(QStringLiteral("Tfrm_SendClient"), true);
        w.SetCommandEnabled(QStringLiteral("ToolButton1"), true);
        // The dialog has a separate property for each kind of card. CallerKind repeats the choice
        // as a number, 1 for the private card and 0 for the other, so the two lines must agree.
        w.SetObject(m_kind.PrivatePerson ? "PrivateCard" : "LegalCard", this);
        w.Set("CallerKind", m_kind.PrivatePerson ? 1 : 0);
        w.Set("CompanyId", CurrentCompanyId());
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::CuratorsClick()
{
    if (!HeaderGate())
        return;
    try {
        TModalWindow w(QStringLiteral("Tfrm_ListCuratorsCompany"), true);
        w.Set("CompanyId", CurrentCompanyId()).SetObject("MasterDataSource", DataSource1);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Builds the text from two sources: the first entry, with the creation date and the creator, comes
// from the card's row, and the changes come from LIST_HISTORY_SAVE_COMPANY, one line per record.
// No edit right is asked for.
void TCompanyCard::HistoryClick()
{
    try {
        // The query is reopened on each call, so it follows the current company and includes
        // changes stored since the last look.
        ReopenForCompany(ADOQuery_LIST_HISTORY);
        std::unique_ptr<Tfrm_TempMessage> window(new Tfrm_TempMessage(nullptr));
        window->AddLine(QStringLiteral("История изменений"));
        window->AddLine(QStringLiteral("Контрагент добавлен в базу данных: ")
                        + dateTimeText(ADOQuery1->fieldByName(QStringLiteral("DATA_INPUT")).value())
                        + QStringLiteral(" Пользователем: ")
                        + ADOQuery1->fieldByName(QStringLiteral("MANAGER_NAME_CREATER_COMPANY")).asString());
        // The column positions are looked up once, before the loop, which then reads records by
        // number until hasRecord says there are no more.
        const int manager = ADOQuery_LIST_HISTORY->fieldIndex(QStringLiteral("MANAGER_NAME"));
        const int date = ADOQuery_LIST_HISTORY->fieldIndex(QStringLiteral("DATA_CHANCH"));
        for (int row = 0; ADOQuery_LIST_HISTORY->hasRecord(row); ++row)
            window->AddLine(QStringLiteral("Данные контрагента изменены: ") + ADOQuery_LIST_HISTORY->value(row, manager).toString()
                            + QStringLiteral(" Date: ") + dateTimeText(ADOQuery_LIST_HISTORY->value(row, date)));
        window->exec();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// the edit right of the header's commands: refused, it is said and the panel shown
bool TCompanyCard::HeaderGate()
{
    if (CompanyEditAllowed())
        return true;
    DataModule1->ShowInfoMessage(NoEditRight);
    GroupBox_read_only->show();
    return false;
}

// PUBLIC_COMPANY of the row written (an empty value writes nothing), then the public
// access read again and the menu set by it
void TCompanyCard::SetPublicAccess(const QString& Value)
{
    if (!Value.isEmpty()) {
        // The UPDATE goes around ADOQuery1, so it takes effect at once and does not wait for the
        // card to be saved. If it throws, the steps below are skipped and the caller shows the
        // error.
        ado::Command ADOCommand_all(DataModule1->ADOConnection1);
        ADOCommand_all.setCommandText(QStringLiteral("UPDATE COMPANY SET PUBLIC_COMPANY =:PUBLIC_COMPANY WHERE ID_COMPANY =:ID_COMPANY "));
        ADOCommand_all.paramByName(QStringLiteral("PUBLIC_COMPANY")).setValue(Value);
        ADOCommand_all.paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        ADOCommand_all.execute();
    }
    // Read back after the write, so the menu reflects what the database holds and not what was
    // asked for.
    ReopenForCompany(ADOQuery_public_company);
    ApplyPublicAccess();
}

// Goes through the right check, then the question, then the write. A refusal at either of the
// first two leaves the stored value and the menu alone.
void TCompanyCard::OpenAccessClick()
{
    if (!HeaderGate())
        return;
    try {
        if (!DataModule1->AskYesNo(QStringLiteral("Данный клиент станет доступным всем пользователям, продолжаем ?")))
            return;
        // CloseAccessClick compares the stored value with exactly this spelling, so the two must
        // stay the same.
        SetPublicAccess(QStringLiteral("True"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// Mirrors OpenAccessClick, but first finds out whether the counterparty is public now, since only
// then is there something to take back.
void TCompanyCard::CloseAccessClick()
{
    if (!HeaderGate())
        return;
    try {
        // The answer is read from this query, so it is opened here if nothing has opened it yet.
        // An empty result counts as not public.
        if (!ADOQuery_public_company->active())
            ReopenForCompany(ADOQuery_public_company);
        const bool isPublic = !ADOQuery_public_company->isEmpty()
                              && ADOQuery_public_company->fieldByName(QStringLiteral("PUBLIC_COMPANY")).asString()
                                     == QLatin1String("True");
        if (!DataModule1->AskYesNo(QStringLiteral("Данный клиент перестанет быть доступным всем пользователям, продолжаем ?")))
            return;
        // only a public counterparty is written; the menu follows what is stored either way
        SetPublicAccess(isPublic ? QStringLiteral("False") : QString());
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// The print-out of the counterparty on which the card stands: the template named by the
// machine-wide setting, the window's counterparty query following the card's row.
void TCompanyCard::PrintCardClick()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_ReportCompanyDiscript"), true);
        QString path;
        {
            reg::Registry registry(reg::Root::LocalMachine);
            // A key that cannot be opened is reported, but the method goes on with an empty path
            // to the template check below.
            if (!registry.openKeyReadOnly(Tfrm_ConectWindow::MachineKey))
                DataModule1->ShowPlainMessage(QStringLiteral("Не могу получить доступ к ветке в настройках "
                                                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
            else
                path = registry.readString(QStringLiteral("ReportCompanyDiscript"));
        }
        auto* report = w.Component<report::Report>(QStringLiteral("frxReport1"));
        // LeaveEmpty makes a missing template a return value, which is turned into an exception
        // here, so the method stops before the queries are linked and the report is shown.
        if (!report->loadFromFile(path, report::Report::Missing::LeaveEmpty))
            throw TWindowError(QStringLiteral("шаблон отчета не найден: ") + path);
        // The contacts may not have been loaded yet when the card is printed. A query without SQL
        // is left closed, since opening it would fail.
        if (!ADOQuery1_contact->active() && ADOQuery1_contact->SQL().count() > 0)
            ReopenForCompany(ADOQuery1_contact);
        auto* row = w.Component<ado::Query>(QStringLiteral("ADOQuery1"));
        ADOQuery1->addDetail(row, {QStringLiteral("ID_COMPANY")});
        // The id has to be set before the query is reopened, because a parameter takes effect on
        // execution. The report is shown only after that, so it finds the row of this company.
        row->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        row->close();
        row->open();
        report->showReport(w.Window());
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
}

// Links the window's query to the card's row in the same way as PrintCardClick and then shows it.
// There is no HeaderGate, so users without the edit right can open this list too.
void TCompanyCard::DelegationsClick()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_DriveCompany"), true);
        auto* drives = w.Component<ado::Query>(QStringLiteral("ADOQuery1"));
        ADOQuery1->addDetail(drives, {QStringLiteral("ID_COMPANY")});
        drives->paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        drives->close();
        drives->open();
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::MessageToManagerClick()
{
    try {
        // The unique_ptr owns the window, while the global pointer only refers to it for as long
        // as it is open.
        std::unique_ptr<Tfrm_NewTxtNotePad> window(frm_NewTxtNotePad = new Tfrm_NewTxtNotePad(nullptr));
        window->RecipientName = ADOQuery1->isEmpty() ? QString()
                                                     : ADOQuery1->fieldByName(QStringLiteral("MANAGER_NAME")).asString();
        window->ChooseRecipients = false;
        window->exec();
        // Cleared while the window still exists, just before the unique_ptr destroys it, so the
        // global never points to a deleted window.
        frm_NewTxtNotePad = nullptr;
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the window by this point, so the global has to be
        // cleared here as well.
        frm_NewTxtNotePad = nullptr;
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// --- the agent: chosen or cleared in the row, stored by "Сохранить" ---

void TCompanyCard::AgentPickClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    try {
        TModalWindow w(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        w.Set("PickMode", 3);
        // the dialog writes the chosen id and name into the two text boxes; the row takes the id
        auto* name = findChild<grid::ButtonEditor*>(QStringLiteral("ButtonEdit_Agent"));
        QLineEdit* id = lineEditOf(this, DataSource1, QStringLiteral("ID_AGENT"));
        // A missing editor is passed on as null. The name box is only for display; the id box is
        // what the row is filled from below.
        w.SetObject("AgentNameEdit", name ? name->lineEdit() : nullptr);
        w.SetObject("AgentIdEdit", id);
        w.SetObject("CardCompanyQuery", ADOQuery1);
        if (ADOQuery1->state() == ado::DataSetState::Browse)
            ADOQuery1->edit();
        w.ShowModal();
        // The text is stored as a number only if it is above zero: "57" gives 57, while "0", a
        // blank or letters convert to 0 and store null, meaning no agent. An unchanged id is not
        // assigned again.
        if (id && id->text() != ADOQuery1->fieldByName(QStringLiteral("ID_AGENT")).asString())
            ADOQuery1->fieldByName(QStringLiteral("ID_AGENT")).setValue(id->text().toInt() > 0 ? QVariant(id->text().toInt())
                                                                                                : QVariant());
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::AgentClearClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    if (ADOQuery1->state() == ado::DataSetState::Browse)
        ADOQuery1->edit();
    // Null, not 0, marks a row without an agent, as in AgentPickClick.
    ADOQuery1->fieldByName(QStringLiteral("ID_AGENT")).setValue(QVariant());
    // The name box is not bound to the row, so clearing the column does not empty it.
    if (auto* agent = findChild<grid::ButtonEditor*>(QStringLiteral("ButtonEdit_Agent")))
        agent->setText(QString());
}

// --- the private card's personal fields ---

QString TCompanyCard::FullNameOf(const QString& Surname, const QString& Name, const QString& Patronymic)
{
    // Both spaces are added even when a part is empty: "A", "B" and an empty patronymic give "A B
    // " with a trailing space. RebuildFullName compares with the stored name in exactly this form.
    return Surname + QLatin1Char(' ') + Name + QLatin1Char(' ') + Patronymic;
}

// Joins the current contents of the three name editors into COMPANY_NAME. It reads the editors and
// not the row's columns, so the result follows what is on screen. An editor that is not on the
// form counts as empty.
void TCompanyCard::RebuildFullName()
{
    if (m_readingPersonal || !ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    auto text = [this](const char* name) {
        auto* editor = findChild<layout::DataEditor*>(QLatin1String(name));
        return editor ? editor->value().toString() : QString();
    };
    const QString full = FullNameOf(text("EditFAM_FIZ"), text("EditNAME_FIZ"), text("EditOTCH_FIZ"));
    // An equal name returns before edit(), so the row is not put into edit for nothing.
    if (ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString() == full)
        return;
    if (ADOQuery1->state() == ado::DataSetState::Browse)
        ADOQuery1->edit();
    ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).setValue(full);
}

// Returns true when the row holds the typed date, whether it was just written or was there before,
// and false when nothing was stored. On false the caller puts the stored date back into the box.
bool TCompanyCard::StoreMaskedDate(const QString& Field, const QString& Text)
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return false;
    const QString typed = Text.trimmed();
    QVariant value;
    // Blank text, the untouched mask and a bare ".." all mean no date: the value stays null and
    // clears the column.
    if (!typed.isEmpty() && typed != DateMask && typed != QLatin1String("..")) {
        // A leftover underscore or a length other than 10 means unfinished typing: "1_.05.2020"
        // fails the first test and "1.5.2020", with 8 characters, the second.
        if (typed.contains(QLatin1Char('_')) || typed.size() != 10) {
            DataModule1->ShowInfoMessage(QStringLiteral("Дата введена не полностью: ") + typed);
            return false;
        }
        const QDate date = QDate::fromString(typed, QStringLiteral("dd.MM.yyyy"));
        // Complete text can still name a day that does not exist, such as "31.02.2020".
        if (!date.isValid()) {
            DataModule1->ShowInfoMessage(QStringLiteral("Такой даты нет: ") + typed);
            return false;
        }
        value = QDateTime(date, QTime(0, 0));
    }
    const QVariant stored = ADOQuery1->fieldByName(Field).value();
    // Only the day is compared. A stored 05.03.2021 14:30 with 05.03.2021 typed counts as
    // unchanged and keeps its time; two nulls are equal too. If just one side is null, the row is
    // written.
    if (stored.isNull() == value.isNull() && (value.isNull() || stored.toDateTime().date() == value.toDateTime().date()))
        return true;
    if (ADOQuery1->state() == ado::DataSetState::Browse)
        ADOQuery1->edit();
    ADOQuery1->fieldByName(Field).setValue(value);
    return true;
}

// Loads the combos and dates from the row, or empties them when there is none. The bound text
// editors are not touched. It also serves to undo a date that was refused.
void TCompanyCard::ReadPersonalFields()
{
    if (!m_kind.PrivatePerson)
        return;
    m_readingPersonal = true;
    const bool row = ADOQuery1->active() && !ADOQuery1->isEmpty();
    // findText gives -1 for a stored text that is not in the list, so the combo then shows no
    // choice, the same as without a row.
    for (const auto& c : PersonalCombos)
        if (auto* combo = findChild<QComboBox*>(QLatin1String(c[0])))
            combo->setCurrentIndex(row ? combo->findText(ADOQuery1->fieldByName(QLatin1String(c[1])).asString()) : -1);
    for (const auto& d : PersonalDates)
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(d[0]))) {
            const QDateTime t = row ? ADOQuery1->fieldByName(QLatin1String(d[1])).value().toDateTime() : QDateTime();
            // setText also resets the box's modified flag, so a date loaded here is not taken for
            // one typed by the user.
            edit->setText(t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        }
    m_readingPersonal = false;
}

// Replaces the form's placeholders with bound editors, then connects the combos, the dates and the
// main address, and last applies the colours. For a card that is not a private person's it returns
// at once, so none of this happens there.
void TCompanyCard::BuildPersonalFields()
{
    if (!m_kind.PrivatePerson)
        return;
    for (const auto& f : PersonalText) {
        const QString name = QLatin1String(f[0]);
        const QString field = QLatin1String(f[1]);
        QWidget* placeholder = findChild<QWidget*>(name);
        if (!placeholder)
            continue;
        grid::EditorProperties props = grid::EditorProperties::ofKind(grid::EditorKind::Text);
        // Chosen by editor name, not by column. Their columns must lead to the right window in
        // HeaderPicker, where ADDRESS_RABOT_FIZ relies on the fall-through to the address builder.
        if (name == QLatin1String("EditROD_DEYATEL_FIZ") || name == QLatin1String("EditDOLGNOST_RABOT_FIZ")
            || name == QLatin1String("EditADDRESS_RABOT_FIZ") || name == QLatin1String("EditCOUNTRY_RJD_ANKT")
            || name == QLatin1String("EditGRAJD_ANKT")) {
            props.kind = grid::EditorKind::ButtonEdit;
            props.onButtonClick = [this, field](QObject*, int) { HeaderPicker(field); };
        }
        auto* editor = new layout::DataEditor(props);
        editor->setDataBinding(DataSource1, field);
        if (QLayout* holder = placeholder->parentWidget()->layout())
            delete holder->replaceWidget(placeholder, editor);
        delete placeholder;
        // The editor takes the placeholder's name once that is gone, because RebuildFullName finds
        // the surname, name and patronymic editors by these names.
        editor->setObjectName(name);
        // the full name follows each change of surname, name and patronymic
        if (field == QLatin1String("FAM_FIZ") || field == QLatin1String("NAME_FIZ") || field == QLatin1String("OTCH_FIZ"))
            connect(editor, &layout::DataEditor::valueEdited, this, [this] { RebuildFullName(); });
    }
    for (const auto& c : PersonalCombos)
        if (auto* combo = findChild<QComboBox*>(QLatin1String(c[0]))) {
            combo->setCurrentIndex(-1);
            const QString field = QLatin1String(c[1]);
            // The activated signal comes from a user's choice and not from setCurrentIndex. The
            // text is stored, not the index, which is why ReadPersonalFields searches by text.
            connect(combo, &QComboBox::activated, this, [this, combo, field] {
                if (m_readingPersonal || !ADOQuery1->active() || ADOQuery1->isEmpty())
                    return;
                if (ADOQuery1->state() == ado::DataSetState::Browse)
                    ADOQuery1->edit();
                ADOQuery1->fieldByName(field).setValue(combo->currentText());
            });
        }
    for (const auto& d : PersonalDates)
        if (auto* edit = findChild<QLineEdit*>(QLatin1String(d[0]))) {
            const QString field = QLatin1String(d[1]);
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
                // editingFinished fires on Enter and again when the focus leaves, even if nothing
                // was typed. The modified flag lets only a real change through.
                if (m_readingPersonal || !edit->isModified())
                    return;
                // Lowered before the date is checked, because a message about a bad date can take
                // the focus and fire editingFinished again for the same text.
                edit->setModified(false);
                if (!StoreMaskedDate(field, edit->text()))
                    ReadPersonalFields();   // the stored date comes back
            });
        }
    // the main address opens its builder on a double click and on Enter too
    if (auto* address = findChild<layout::DataEditor*>(QStringLiteral("EditADRES")))
        if (auto* buttons = qobject_cast<grid::ButtonEditor*>(address->editorWidget())) {
            connect(buttons->lineEdit(), &QLineEdit::returnPressed, this, [this] { HeaderPicker(QStringLiteral("ADRES")); });
            // The filter lets the card see this box's events before the box does, and the property
            // marks the box as the one that opens the builder.
            buttons->lineEdit()->installEventFilter(this);
            buttons->lineEdit()->setProperty("opensAddressBuilder", true);
        }
    // the look chosen by the colour scheme
    if (DataModule1 && (DataModule1->ColorScheme == 2 || DataModule1->ColorScheme == 3)) {
        // Scheme 2 is blue with black text and scheme 3 is dark with white text. With other values
        // the page control keeps its look.
        const bool blue = DataModule1->ColorScheme == 2;
        cxPageControl1->setProperty("skin", blue ? QStringLiteral("Blue") : QStringLiteral("Black"));
        QPalette palette = cxPageControl1->palette();
        palette.setColor(QPalette::Window, blue ? QColor(0xC4, 0xDA, 0xF5) : QColor(0x3C, 0x3C, 0x3C));
        palette.setColor(QPalette::WindowText, blue ? QColor(Qt::black) : QColor(Qt::white));
        cxPageControl1->setPalette(palette);
        // A child widget does not paint its palette's Window colour by itself, so without this the
        // new background might not show.
        cxPageControl1->setAutoFillBackground(true);
    }
}
