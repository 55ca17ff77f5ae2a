// The counterparty list of the first page: its scope, its SQL, its data mode, and
// the filter caption of the module header.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QLabel>

QString Tfrm_MainWindow::BuildCompanyScopeWhere(int Scope, ado::Query* Target)
{
    QString condition;
    switch (Scope) {
    case 1:
        condition = QStringLiteral("\tand COMPANY.DATA_INPUT between :TODAYS and :TODAYF");
        break;
    case 2:
        condition = QStringLiteral("\tand exists(select 1 from LIST_FAVORITES_COMPANY where ID_MANAGER = :ID_MANAGER "
                                   "and  ID_COMPANY = COMPANY.ID_COMPANY)");
        break;
    case 4:
        condition = QStringLiteral("\tand COMPANY.ID_MANAGER = :ID_MANAGER");
        break;
    default:
        break;
    }
    return LoadModuleMainSql(1, Target) + QLatin1Char('\n') + DataModule1->ReadFilterOf(1) + QLatin1Char('\n') + condition;
}

// Prepares the list query for a scope; the caller opens it.
void Tfrm_MainWindow::ReloadCompanyList(ado::Query* Query, int Scope)
{
    Query->close();
    // the favourites of the user, and the favourite flag IsAny that looks ID_COMPANY up
    // in them (a list without it still opens: its stars stay empty)
    try {
        ado::Parameter& user = ADOQueryFavorites->paramByName(QStringLiteral("ID_MANAGER"));
        if (ADOQueryFavorites->active() && user.value().toInt() != GetCurrentUserId())
            ADOQueryFavorites->close();
        if (!ADOQueryFavorites->active()) {
            ADOQueryFavorites->setConnection(DataModule1->ADOConnection1);
            user.setValue(GetCurrentUserId());
            ADOQueryFavorites->open();
        }
    } catch (...) {
    }
    Query->removeLookupFields();
    Query->addLookupField(QStringLiteral("IsAny"), QMetaType::Bool, QStringLiteral("ID_COMPANY"),
                          [this](const QVariant& key) -> QVariant {
                              return m_favouriteCompanies.contains(key.toInt()) ? QVariant(true) : QVariant();
                          });
    // the columns come with the rows; the server tells them without rows where a view
    // needs them first (ado::Query::describeFields)
    Query->setSql(BuildCompanyScopeWhere(Scope, Query));
    ado::Parameters& params = Query->parameters();
    if (ado::Parameter* p = params.findParam(QStringLiteral("ID_MANAGER")))
        p->setValue(GetCurrentUserId());
    const QDate today = QDate::currentDate();
    if (ado::Parameter* p = params.findParam(QStringLiteral("TODAYS")))
        p->setValue(QDateTime(today, QTime(0, 0)));
    if (ado::Parameter* p = params.findParam(QStringLiteral("TODAYF")))
        p->setValue(QDateTime(today.addDays(1), QTime(0, 0)));
}

int Tfrm_MainWindow::LoadCompanyDataScope()
{
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("select isnull(COMPANY_DATA_ID,3) as COMPANY_DATA_ID from MANAGERS WHERE ID_MANAGER = "
                                ":ID_MANAGER"));
        q.paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
        q.open();
        const int scope = q.isEmpty() ? 3 : q.fieldByName(QStringLiteral("COMPANY_DATA_ID")).asInteger();
        q.close();
        return scope;
    } catch (...) {
        return 3;
    }
}

void Tfrm_MainWindow::SaveCompanyDataScope(int Scope)
{
    CompanyDataScope = Scope;
    try {
        ADOCommand_all->setCommandText(QStringLiteral(
            "UPDATE MANAGERS                                     SET COMPANY_DATA_ID = :COMPANY_DATA_ID           "
            "                          WHERE ID_MANAGER = :ID_MANAGER"));
        ADOCommand_all->paramByName(QStringLiteral("COMPANY_DATA_ID")).setValue(Scope);
        ADOCommand_all->paramByName(QStringLiteral("ID_MANAGER")).setValue(GetCurrentUserId());
        ADOCommand_all->execute();
    } catch (const std::exception& e) {
        // the list is rebuilt for the new scope all the same; the user learns it will not
        // be the scope of the next session
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось сохранить выбранный фильтр списка контрагентов: ")
                                     + ExceptionText(e));
    }
}

void Tfrm_MainWindow::SetCompanyListGridMode(bool OnDemand)
{
    // on demand the list reads its rows page by page as the grid scrolls (takes
    // effect at the next opening of the list)
    ADOQuery1->setFetchOnDemand(OnDemand);
    DataModule1->LoadRam = OnDemand;
    ShowCompanyListGridMode();
    ui->GroupBox_LOAD_RAM->setVisible(OnDemand);
}

// "Ресурс памяти": the two items are one choice and show the mode in force. Each acts
// only while the list is open and after the user agrees; the list is read anew in the
// chosen mode, which the program stores when it closes (LOAD_RAM).
void Tfrm_MainWindow::BarButton_LOAD_RAMClick()
{
    ChooseCompanyListMode(false, QStringLiteral("Принять настройки по умолчанию, загрузить  записи в оперативную память "
                                                "и включить все функции управления списком ?"));
}

void Tfrm_MainWindow::BarButton_UN_LOAD_RAMClick()
{
    ChooseCompanyListMode(true, QStringLiteral("Выгрузить все записи модуля [Контрагенты] из оперативной памяти и не "
                                               "производить загрузку в момент следующего входа в систему?"));
}

void Tfrm_MainWindow::ChooseCompanyListMode(bool OnDemand, const QString& Question)
{
    if (ADOQuery1->active() && DataModule1->AskYesNo(Question)) {
        // the mode is set while the list is closed: it takes effect at the opening
        ADOQuery1->close();
        SetCompanyListGridMode(OnDemand);
        ADOQuery1->open();
    }
    ShowCompanyListGridMode();
}

void Tfrm_MainWindow::ShowCompanyListGridMode()
{
    const bool onDemand = DataModule1 && DataModule1->LoadRam;
    ui->BarButton_UN_LOAD_RAM->setChecked(onDemand);
    ui->BarButton_LOAD_RAM->setChecked(!onDemand);
}

void Tfrm_MainWindow::RefreshCompanyList()
{
    RefreshKeepPosition(dxDBGrid1DBBandedTableView1, ADOQuery1, QStringLiteral("ID_COMPANY"));
}

void Tfrm_MainWindow::UpdateFilterCaption()
{
    // captions by page and filter value; an empty entry leaves the caption as it is
    static const char* const captions[6][5] = {
        {"", "Добавленные сегодня", "Избранные компании", "Все доступные", "Мои компании"},
        {"Все доступные", "Невыполненные задачи", "Выполненные задачи", "Горящие", ""},
        {"Все доступные", "Открытые сделки", "Оплаченные сделки", "Отказы", "Избранные сделки"},
        {"Все доступные", "Незакрытые заказы", "Закрытые заказы", "Избранные заказы", ""},
        {"Все доступные", "Открытые документы", "Избранные документы", "Мои документы", ""},
        {"Все доступные", "Приходы", "Расходы", "Оплаченные", ""}};
    const int page = ui->suiPageControl1->currentIndex();
    if (page < 0 || page > 5)
        return;
    int value = 0;
    switch (page) {
    case 0: value = CompanyDataScope; break;
    case 1: value = TaskListFilter; break;
    case 2: value = DealListFilter; break;
    case 3: value = ui->PageControl_progects->currentIndex() == 1 ? ProjectStepListFilter : ProjectListFilter; break;
    case 4: value = DocumentListFilter; break;
    case 5: value = PaymentListFilter; break;
    }
    if (value < 0 || value > 4 || captions[page][value][0] == '\0')
        return;
    ui->LabelNameOfFilter->setText(QString::fromUtf8(captions[page][value]));
}
