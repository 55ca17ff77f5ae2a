/*
 * Lets the user choose the recipients of one mailing by moving addresses between two grids: the
 * candidates and those already stored for MailingId. A move writes to LIST_DETAIL_SENDING_EMAILS
 * and then reloads both queries, so the database and not the grids holds the state. The
 * candidates' query leaves out stored recipients, which is what makes an address change sides.
 * LoadCandidates remembers its last conditions and parameters, and later reloads pass them in
 * again. MailingId must be set before the window is shown, because showing it runs both queries.
 */
#include "Tfrm_AddDetailSendingEmails.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_AddDetailSendingEmails.h"
#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QUrl>

Tfrm_AddDetailSendingEmails* frm_AddDetailSendingEmails = nullptr;

// The candidates grid's layout is read from this key and view name in FormShow and written back in
// done. Changing either string leaves the users' stored layouts behind.
const QString Tfrm_AddDetailSendingEmails::LayoutKey = QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\Card_send_mail");
const QString Tfrm_AddDetailSendingEmails::LayoutView = QStringLiteral("Grid_send_mail_company");
// A replaceable function, so that a mail link can be handled in another way than by the desktop's
// mail program. It may be set empty: the click handler tests it before the call.
std::function<void(const QUrl&)> Tfrm_AddDetailSendingEmails::OpenLink = [](const QUrl& Link) {
    QDesktopServices::openUrl(Link);
};

namespace {

// the candidates' base: every address of a counterparty with the counterparty, its
// responsible user and the contact person; the lookups' names joined in
const QString BaseSql = QStringLiteral(
    "SELECT    COMPANY.*,    MANAGERS.ID_MANAGER,    MANAGERS.MANAGER_NAME,    LIST_EMAIL_CLIENT.id_email,    "
    "LIST_EMAIL_CLIENT.email,   LIST_CONTACT_MAN.*, LIST_STATUS_CONTACT_MAN.STATUS_CONTACT_MAN, "
    "VID_COMPANY.DISCRIPTION, LIST_STATUS_COMPANY.STATUS_COMPANY, LIST_SPR_CATEGORY.NAME "
    "FROM LIST_EMAIL_CLIENT    INNER JOIN COMPANY ON (LIST_EMAIL_CLIENT.ID_COMPANY = COMPANY.ID_COMPANY)    "
    "LEFT OUTER JOIN MANAGERS ON (COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER)     "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_EMAIL_CLIENT.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "LEFT OUTER JOIN LIST_STATUS_CONTACT_MAN ON "
    "(LIST_CONTACT_MAN.ID_LIST_STATUS_CONTACT_MAN = LIST_STATUS_CONTACT_MAN.ID_LIST_STATUS_CONTACT_MAN) "
    "LEFT OUTER JOIN VID_COMPANY ON (COMPANY.ID_VID_COMPANY = VID_COMPANY.ID_VID_COMPANY) "
    "LEFT OUTER JOIN LIST_STATUS_COMPANY ON (COMPANY.ID_LIST_STATUS_COMPANY = LIST_STATUS_COMPANY.ID_LIST_STATUS_COMPANY) "
    "LEFT OUTER JOIN LIST_SPR_CATEGORY ON (COMPANY.ID_CATEGORY = LIST_SPR_CATEGORY.ID)");

// Keeps out addresses that the mailing already has. It brings no AND of its own, since
// LoadCandidates puts one in front. Its parameter has the same name as the one in RecipientsSql,
// but each query has to be given the value separately.
const QString NotRecipient = QStringLiteral(
    " (LIST_EMAIL_CLIENT.id_email NOT IN (SELECT LIST_DETAIL_SENDING_EMAILS.ID_EMAIL FROM LIST_DETAIL_SENDING_EMAILS "
    "WHERE LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS)) ");

// The outer joins keep a recipient row in the list even when its address, counterparty, contact
// person or manager is not found; those fields are then NULL. Sorting by the row's own id gives
// the same order after each reload.
const QString RecipientsSql = QStringLiteral(
    "SELECT LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS, LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS, "
    "LIST_DETAIL_SENDING_EMAILS.STATUS_SEND_MAIL, LIST_EMAIL_CLIENT.ID_EMAIL, LIST_DETAIL_SENDING_EMAILS.USING_FIO, "
    "COMPANY.*, LIST_CONTACT_MAN.*, MANAGERS.ID_MANAGER, MANAGERS.MANAGER_NAME, LIST_EMAIL_CLIENT.email "
    "FROM LIST_DETAIL_SENDING_EMAILS "
    "LEFT OUTER JOIN LIST_EMAIL_CLIENT ON (LIST_DETAIL_SENDING_EMAILS.ID_EMAIL = LIST_EMAIL_CLIENT.ID_EMAIL) "
    "LEFT OUTER JOIN COMPANY ON (LIST_EMAIL_CLIENT.ID_COMPANY = COMPANY.ID_COMPANY) "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_EMAIL_CLIENT.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "LEFT OUTER JOIN MANAGERS ON (COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER) "
    "WHERE LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS =:ID_LIST_SENDING_EMAILS "
    "ORDER BY LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS");

// The designed state of one grid column. An empty Field makes a column without data, as the row
// buttons are. Width and Visible are starting values: for the candidates, FormShow reads the
// stored layout over them.
struct ColumnDef {
    const char* Name;
    const char* Field;
    const char* Caption;
    int Width;
    bool Visible;
};

// Adds the columns in the order of the list. That order matters: the constructor takes column 0
// for the row button and column 1 for the counterparty's name with the count, so both lists must
// begin with these two.
void addColumns(grid::TableView* view, std::initializer_list<ColumnDef> defs)
{
    for (const ColumnDef& c : defs) {
        grid::Column* column = view->addColumn(QLatin1String(c.Name));
        // Tests the first character, since an unused Field is "" and not a null pointer.
        if (*c.Field)
            column->setFieldName(QLatin1String(c.Field));
        // Captions hold Cyrillic text and are read as UTF-8, while names and fields are plain
        // ASCII.
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
        column->setVisible(c.Visible);
        column->setReadOnly(true);
    }
}

// Creates one action and puts it both on the bar and on the grid's widget. The widget's context
// menu is made of its actions, so a command added here appears in both places with one signal to
// connect.
QAction* barAction(QWidget* owner, QToolBar* bar, QWidget* grid, const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QLatin1String(name));
    bar->addAction(action);
    grid->addAction(action);
    return action;
}

// Writes ids as the text of a PostgreSQL array: 3, 7 and 9 become "{3,7,9}", and an empty list
// becomes "{}". The statements take this text as one parameter and cast it to integer[], so their
// wording does not depend on the number of ids.
QString intArray(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// Builds the queries, grids, bars and connections but opens no query; the data comes with
// FormShow. CandidatesBaseSql starts as BaseSql and is read anew by each LoadCandidates.
Tfrm_AddDetailSendingEmails::Tfrm_AddDetailSendingEmails(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_AddDetailSendingEmails>()), CandidatesBaseSql(BaseSql)
{
    ui->setupUi(this);
    ui->CheckBox_filtr->setVisible(false);
    // Without the data module the queries are still created, with a null connection, so the window
    // itself can be built.
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery_SELECT1 = new ado::Query(connection, this);
    ADOQuery_SELECT1->setObjectName(QStringLiteral("ADOQuery_SELECT1"));
    ADOQuery_SELECT1->setReadOnly(true);
    // The recipients' SQL is fixed here and later gets just a new parameter value. The candidates'
    // query gets no text yet, because LoadCandidates composes it from the filter and the
    // conditions.
    ADOQuery_SELECT1->setSql(RecipientsSql);
    ADOQuery_SELECT2 = new ado::Query(connection, this);
    ADOQuery_SELECT2->setObjectName(QStringLiteral("ADOQuery_SELECT2"));
    ADOQuery_SELECT2->setReadOnly(true);
    m_recipientsSource = new ado::DataSource(ADOQuery_SELECT1, this);
    m_candidatesSource = new ado::DataSource(ADOQuery_SELECT2, this);

    // ---- recipients ----
    auto* recipientsGrid = new grid::Grid(ui->PanelRecipients);
    recipientsGrid->setObjectName(QStringLiteral("dxDBGrid1"));
    ui->PanelRecipients->layout()->addWidget(recipientsGrid);
    dxDBGrid1DBTableView1 = recipientsGrid->addView<grid::TableView>(QStringLiteral("dxDBGrid1DBTableView1"));
    // The hidden id columns are for display. The commands read ids from the data set by field
    // name, so hiding or moving a column does not affect them.
    addColumns(dxDBGrid1DBTableView1,
               {{"dxDBGrid1DBTableView1Button", "", "", 26, true},
                {"dxDBGrid1DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 190, true},
                {"dxDBGrid1DBTableView1email", "email", "E-mail", 160, true},
                {"dxDBGrid1DBTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Получатель", 150, true},
                {"dxDBGrid1DBTableView1ID_LIST_DETAIL_SENDING_EMAILS", "ID_LIST_DETAIL_SENDING_EMAILS", "ID", 50, false},
                {"dxDBGrid1DBTableView1ID_EMAIL", "ID_EMAIL", "ID Email", 60, false},
                {"dxDBGrid1DBTableView1STATUS_SEND_MAIL", "STATUS_SEND_MAIL", "Отправлено", 70, false},
                {"dxDBGrid1DBTableView1USING_FIO", "USING_FIO", "[ФИО]", 60, false},
                {"dxDBGrid1DBTableView1DISCRIPTION_CONTACT_MAN", "DISCRIPTION_CONTACT_MAN", "Должность", 120, false},
                {"dxDBGrid1DBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 120, false}});
    dxDBGrid1DBTableView1->setDataSource(m_recipientsSource);
    dxDBGrid1DBTableView1->setEmptyText(QStringLiteral("<Нет получателей>"));

    // ---- candidates ----
    auto* candidatesGrid = new grid::Grid(ui->PanelCandidates);
    candidatesGrid->setObjectName(QStringLiteral("dxDBGrid2"));
    ui->PanelCandidates->layout()->addWidget(candidatesGrid);
    dxDBGrid2DBTableView1 = candidatesGrid->addView<grid::TableView>(QStringLiteral("dxDBGrid2DBTableView1"));
    addColumns(dxDBGrid2DBTableView1,
               {{"dxDBGrid2DBTableView1Button", "", "", 26, true},
                {"dxDBGrid2DBTableView1COMPANY_NAME", "COMPANY_NAME", "Контрагент", 190, true},
                {"dxDBGrid2DBTableView1email", "email", "E-mail", 160, true},
                {"dxDBGrid2DBTableView1CONTACT_MAN_NAME", "CONTACT_MAN_NAME", "Получатель", 150, true},
                {"dxDBGrid2DBTableView1STATUS_CONTACT_MAN", "STATUS_CONTACT_MAN", "Статус", 100, true},
                {"dxDBGrid2DBTableView1ID_COMPANY", "ID_COMPANY", "ID Контрагента", 60, false},
                {"dxDBGrid2DBTableView1id_email", "id_email", "ID Email", 60, false},
                {"dxDBGrid2DBTableView1DISCRIPTION_CONTACT_MAN", "DISCRIPTION_CONTACT_MAN", "Должность", 120, false},
                {"dxDBGrid2DBTableView1MANAGER_NAME", "MANAGER_NAME", "Ответственный", 120, false},
                {"dxDBGrid2DBTableView1DISCRIPTION", "DISCRIPTION", "Тип контрагента", 110, false},
                {"dxDBGrid2DBTableView1STATUS_COMPANY", "STATUS_COMPANY", "Статус контрагента", 110, false},
                {"dxDBGrid2DBTableView1YUR_FIZ", "YUR_FIZ", "Физ./Юр. лицо", 80, false},
                {"dxDBGrid2DBTableView1COUNTRY_COMPANY", "COUNTRY_COMPANY", "Страна", 90, false},
                {"dxDBGrid2DBTableView1REGION", "REGION", "Регион", 90, false},
                {"dxDBGrid2DBTableView1CITY", "CITY", "Город", 90, false},
                {"dxDBGrid2DBTableView1INFORM_IN_COMPANY", "INFORM_IN_COMPANY", "Источник информации", 110, false},
                {"dxDBGrid2DBTableView1DATA_HAPY", "DATA_HAPY", "День рождения конт.лица", 100, false},
                {"dxDBGrid2DBTableView1DR_COMPANY", "DR_COMPANY", "День рождения физ.лицо", 100, false},
                {"dxDBGrid2DBTableView1NAME", "NAME", "Категория контрагента", 110, false},
                {"dxDBGrid2DBTableView1SEX", "SEX", "Пол", 60, false},
                {"dxDBGrid2DBTableView1ROD_DEYATEL", "ROD_DEYATEL", "Род деятельности", 110, false}});
    dxDBGrid2DBTableView1->setDataSource(m_candidatesSource);
    // What the user filters here also limits ToolButton3Click, which takes the rows the view shows
    // and not the query's whole result.
    dxDBGrid2DBTableView1->setFilterBox(true);
    dxDBGrid2DBTableView1->setEmptyText(QStringLiteral("<Нет адресов>"));

    // the row buttons and the footers' counts
    for (grid::TableView* view : {dxDBGrid1DBTableView1, dxDBGrid2DBTableView1}) {
        // Taken by value into the handlers below: the loop variable is gone when they run, and the
        // flag decides whether a row is added or removed.
        const bool candidates = view == dxDBGrid2DBTableView1;
        // Column 0 has no field to take text from, so this callback supplies the sign that serves
        // as its button.
        view->column(0)->OnGetDisplayText = [candidates](grid::Column*, int, QString& text) {
            text = candidates ? QStringLiteral("«") : QStringLiteral("»");
        };
        view->column(0)->setCustomizable(false);
        grid::Column* name = view->column(1);
        name->setFooterSummary(grid::SummaryKind::Count);
        name->setFooterFormat(QStringLiteral("Всего: %1"));
        view->setFooter(true);
        view->tableWidget()->setContextMenuPolicy(Qt::ActionsContextMenu);
        // Handles two kinds of click: one on the button column moves the row, one on an address
        // opens a mail to it. Clicks on other columns fall through without effect.
        connect(view, &grid::TableView::cellClicked, this, [this, view, candidates](int record, grid::Column* column) {
            if (!column)
                return;
            if (column == view->column(0)) {
                // ToolButton1Click and ToolButton2Click take no argument and work on the focused
                // record, so the clicked one must be focused before the call.
                view->setFocusedRecord(record);
                candidates ? ToolButton1Click() : ToolButton2Click();
            } else if (column->fieldName().compare(QLatin1String("email"), Qt::CaseInsensitive) == 0) {
                const QString address = view->value(record, column).toString().trimmed();
                // A blank address is skipped, so no mail window opens without a recipient.
                if (!address.isEmpty() && OpenLink)
                    OpenLink(MailtoUrl(address));
            }
        });
        // The record and column of the double click are not used; the command moves the view's
        // focused row.
        connect(view, &grid::TableView::cellDoubleClicked, this, [this, candidates](int, grid::Column*) {
            candidates ? ToolButton1Click() : ToolButton2Click();
        });
    }

    // ---- the bars, and the same commands in the grids' menus ----
    // the bars: what does not fit behind the bar's arrow
    QToolBar* bars[2];
    int n = 0;
    // The order of this list decides the indexes used below: bars[0] belongs to the recipients and
    // bars[1] to the candidates.
    for (QWidget* panel : {ui->PanelRecipientsBar, ui->PanelCandidatesBar}) {
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QToolBar(panel);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(bar);
        bars[n++] = bar;
    }
    QToolBar* recipientsBar = bars[0];
    QToolBar* candidatesBar = bars[1];
    // The actions go to the same inner widgets that were given the actions context menu policy
    // above; on another widget they would not show in that menu.
    QWidget* cg = dxDBGrid2DBTableView1->tableWidget();
    QWidget* rg = dxDBGrid1DBTableView1->tableWidget();
    // The order of these calls is the order of the commands on the bar and in the grid's menu.
    dxBarButton1 = barAction(this, candidatesBar, cg, "dxBarButton1", "Выбрать всех");
    ToolButton5 = barAction(this, candidatesBar, cg, "ToolButton5", "Контрагент");
    dxBarButton8 = barAction(this, candidatesBar, cg, "dxBarButton8", "Получатель");
    ToolButton7 = barAction(this, candidatesBar, cg, "ToolButton7", "Стандартный фильтр");
    dxBarButton7 = barAction(this, candidatesBar, cg, "dxBarButton7", "Поля списка");
    dxBarButton3 = barAction(this, candidatesBar, cg, "dxBarButton3", "Обновить");
    dxBarButton11 = barAction(this, candidatesBar, cg, "dxBarButton11", "Группировка");
    dxBarButton2 = barAction(this, recipientsBar, rg, "dxBarButton2", "Отменить всех");
    ToolButton13 = barAction(this, recipientsBar, rg, "ToolButton13", "Контрагент");
    dxBarButton9 = barAction(this, recipientsBar, rg, "dxBarButton9", "Получатель");
    dxBarButton6 = barAction(this, recipientsBar, rg, "dxBarButton6", "Обновить");
    dxBarButton10 = barAction(this, recipientsBar, rg, "dxBarButton10", "Группировка");

    // Push buttons and bar actions for the same command share one slot, as with ToolButton3 and
    // dxBarButton1, so a change in a slot covers both ways to call it.
    connect(ui->ToolButton1, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton1Click);
    connect(ui->ToolButton2, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton2Click);
    connect(ui->ToolButton3, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton3Click);
    connect(ui->ToolButton4, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton4Click);
    connect(dxBarButton1, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::ToolButton3Click);
    connect(dxBarButton2, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::ToolButton4Click);
    connect(ToolButton5, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::ToolButton5Click);
    connect(ToolButton13, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::ToolButton13Click);
    connect(dxBarButton8, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton8Click);
    connect(dxBarButton9, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton9Click);
    connect(ToolButton7, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::ToolButton7Click);
    connect(dxBarButton7, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton7Click);
    connect(dxBarButton3, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton3Click);
    connect(dxBarButton6, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton6Click);
    connect(dxBarButton10, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton10Click);
    connect(dxBarButton11, &QAction::triggered, this, &Tfrm_AddDetailSendingEmails::dxBarButton11Click);
    connect(ui->CheckBox_filtr, &QCheckBox::clicked, this, &Tfrm_AddDetailSendingEmails::CheckBox_filtrClick);
    connect(ui->ToolButton45, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton45Click);
    connect(ui->dxBarLargeButton5, &QPushButton::clicked, this, &Tfrm_AddDetailSendingEmails::ToolButton45Click);
}

Tfrm_AddDetailSendingEmails::~Tfrm_AddDetailSendingEmails()
{
    // The global is reset only if it points to this window; destroying another instance must not
    // clear a pointer to one still in use.
    if (frm_AddDetailSendingEmails == this)
        frm_AddDetailSendingEmails = nullptr;
}

// Trims the address and percent-encodes it, leaving "@" and "+" readable. An input of "x?cc=y"
// becomes "mailto:x%3Fcc%3Dy", one odd recipient and not a second header.
QUrl Tfrm_AddDetailSendingEmails::MailtoUrl(const QString& Address)
{
    // the address as one path: "?", "&", "#" and blanks cannot add headers or recipients
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(Address.trimmed(), "@+.-_")),
                QUrl::StrictMode);
}

void Tfrm_AddDetailSendingEmails::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Reloading then would discard the current conditions, so FormShow runs just for
    // shows made by the program.
    if (Event->spontaneous())
        return;
    FormShow();
}

// Brings the window to its starting state; it runs on each show by the program and again when the
// filter is dropped. A failed step is reported or passed over, and the following ones still run.
void Tfrm_AddDetailSendingEmails::FormShow()
{
    dxDBGrid1DBTableView1->setGroupByBox(false);
    dxDBGrid2DBTableView1->setGroupByBox(false);
    try {
        ReopenRecipients();
        // Called without arguments, so the default conditions replace those remembered from an
        // earlier filter.
        LoadCandidates();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
    // FormShow can run more than once on one window, and this test keeps the custom columns from
    // being added twice. The second call is made only if they are not there yet, and the message
    // appears only if it fails.
    if (!TDataModule1::IsCustomFieldsBuilt(dxDBGrid2DBTableView1)
        && !DataModule1->AddCustomFieldColumns(1, dxDBGrid2DBTableView1))
        DataModule1->ShowInfoMessage(
            QStringLiteral("Системе не удалось зарегестрировать дополнительные поля данных в модуле [Список контрагентов] ")
            + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsGridError]);
    try {
        // Comes after the custom columns are added, so that they exist when the stored layout is
        // applied.
        dxDBGrid2DBTableView1->restoreFromRegistry(LayoutKey, LayoutView);
    } catch (const std::exception&) {
        // a layout that cannot be read leaves the designed one
    }
}

// Composes and opens the candidates' query: base, WHERE, conditions, exclusion of recipients,
// order. With no filter and no conditions the text is the base, "WHERE (1 = 1)", "AND" with
// NotRecipient, and the ORDER BY. Conditions are appended as they stand, so they must begin with
// their own AND, and an OR at their top level needs brackets or the exclusion would cover just its
// last branch. Exceptions go to the caller.
void Tfrm_AddDetailSendingEmails::LoadCandidates(const QString& Conditions, const QVariantMap& Parameters)
{
    // Kept for the reloads after a move or a refresh. Those pass these same members back in, which
    // makes this a harmless assignment to itself.
    m_candidateConditions = Conditions;
    m_candidateParameters = Parameters;
    QString filter = DataModule1->ReadFilterOf(1);
    ADOQuery_SELECT2->close();
    ado::SqlText& sql = ADOQuery_SELECT2->SQL();
    sql.clear();
    sql << CandidatesBaseSql;
    // A filter that is not blank must bring its own WHERE. The neutral condition stands in for it
    // otherwise, so that the parts below can begin with AND in both cases.
    sql << (filter.trimmed().isEmpty() ? QStringLiteral(" WHERE (1 = 1) ") : filter);
    if (!Conditions.isEmpty())
        sql << Conditions;
    sql << QStringLiteral(" AND ") + NotRecipient;
    // The address id settles the order among several addresses of one counterparty, so a row index
    // means the same place after a reload.
    sql << QStringLiteral(" ORDER BY COMPANY.COMPANY_NAME, LIST_EMAIL_CLIENT.id_email");
    ADOQuery_SELECT2->paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
    // Parameters must name placeholders that occur in Conditions. They are set after the text is
    // complete, since the placeholders come from it.
    for (auto it = Parameters.begin(); it != Parameters.end(); ++it)
        ADOQuery_SELECT2->paramByName(it.key()).setValue(it.value());
    ADOQuery_SELECT2->open();
}

// Runs the recipients' query again for the current MailingId and returns to the address that was
// focused. Errors are left to the caller, which words the message.
void Tfrm_AddDetailSendingEmails::ReopenRecipients()
{
    // Read before the close, because FocusedId returns 0 for a data set that is not active.
    const int key = FocusedId(dxDBGrid1DBTableView1, "ID_EMAIL");
    ADOQuery_SELECT1->close();
    ADOQuery_SELECT1->paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
    ADOQuery_SELECT1->open();
    if (key)
        ADOQuery_SELECT1->locate(QStringLiteral("ID_EMAIL"), key);
}

// Reloads with the remembered conditions and finds the focused address again by its id, as its row
// number may have changed. ToolButton1Click does not use it, since there the focused address
// leaves the list.
void Tfrm_AddDetailSendingEmails::ReopenCandidatesKeeping()
{
    const int key = FocusedId(dxDBGrid2DBTableView1, "id_email");
    LoadCandidates(m_candidateConditions, m_candidateParameters);
    if (key)
        ADOQuery_SELECT2->locate(QStringLiteral("id_email"), key);
}

// Gives the id in the named field of the focused record. The result 0 stands for no id: no open
// data, no focused record, an unknown field or a NULL value. Callers test for 0 before they act.
int Tfrm_AddDetailSendingEmails::FocusedId(grid::TableView* View, const char* Field) const
{
    ado::DataSet* data = View->dataSet();
    if (!data || !data->active())
        return 0;
    const int record = View->focusedRecord();
    const int column = data->fieldIndex(QLatin1String(Field));
    if (record < 0 || column < 0)
        return 0;
    return data->value(record, column).toInt();
}

// Collects ids in the order the view shows its rows, so what the grid filters out is left out. An
// unknown field or closed data gives an empty list.
QList<int> Tfrm_AddDetailSendingEmails::ShownIds(grid::TableView* View, const char* Field) const
{
    QList<int> ids;
    ado::DataSet* data = View->dataSet();
    if (!data || !data->active())
        return ids;
    const int column = data->fieldIndex(QLatin1String(Field));
    const int rows = View->rowCount();
    for (int row = 0; row < rows && column >= 0; ++row) {
        const int record = View->recordOfRow(row);
        // A row without a record behind it is skipped: rows with the records 4, -1 and 2 give two
        // ids.
        if (record >= 0)
            ids << data->value(record, column).toInt();
    }
    return ids;
}

// Adds the focused candidate to the mailing, then moves on so that several can be added one after
// another.
void Tfrm_AddDetailSendingEmails::ToolButton1Click()
{
    const int email = FocusedId(dxDBGrid2DBTableView1, "id_email");
    if (!email)
        return;
    // The row index is kept and not the id, because the added address will be missing after the
    // reload.
    const int top = dxDBGrid2DBTableView1->focusedRowIndex();
    try {
        ado::Command insert(DataModule1->ADOConnection1);
        // A new recipient starts as not sent and with its name used. There is no conflict clause
        // here, so an address refused as a duplicate ends in the error message.
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, STATUS_SEND_MAIL, ID_EMAIL, USING_FIO) "
            "VALUES (:ID_LIST_SENDING_EMAILS, 'False', :ID_EMAIL, 'True')"));
        insert.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
        insert.paramByName(QStringLiteral("ID_EMAIL")).setValue(email);
        insert.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    // both lists show what is stored, whatever happened
    try {
        LoadCandidates(m_candidateConditions, m_candidateParameters);
        // The next candidate moves up into the old index. Adding the last of 6 rows leaves 5, and
        // qMin(5, 4) focuses index 4; an empty list is left without focus.
        if (dxDBGrid2DBTableView1->rowCount() > 0)
            dxDBGrid2DBTableView1->setFocusedRowIndex(qMin(top, dxDBGrid2DBTableView1->rowCount() - 1));
        ReopenRecipients();
        // Moves the focus from the row ReopenRecipients restored to the address just added.
        ADOQuery_SELECT1->locate(QStringLiteral("ID_EMAIL"), email);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
}

// Removes the focused recipient. The address then turns up among the candidates again, if the
// filter and conditions admit it.
void Tfrm_AddDetailSendingEmails::ToolButton2Click()
{
    // Both ids are read before anything is reloaded, while the focus still stands on the chosen
    // row.
    const int email = FocusedId(dxDBGrid1DBTableView1, "ID_EMAIL");
    const int detail = FocusedId(dxDBGrid1DBTableView1, "ID_LIST_DETAIL_SENDING_EMAILS");
    if (!detail)
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        // The mailing's id is part of the condition, so the same address stays in other mailings.
        remove.setCommandText(QStringLiteral(
            "DELETE FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS "
            "AND ID_EMAIL = :ID_EMAIL"));
        remove.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
        remove.paramByName(QStringLiteral("ID_EMAIL")).setValue(email);
        remove.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    try {
        ReopenRecipients();
        // The candidates gain a row and lose none through this delete, so their focus can be found
        // again by id.
        ReopenCandidatesKeeping();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
}

// Adds the shown candidates to the mailing together.
void Tfrm_AddDetailSendingEmails::ToolButton3Click()
{
    // the rows the grid shows, after its own filter
    const QList<int> ids = ShownIds(dxDBGrid2DBTableView1, "id_email");
    if (ids.isEmpty())
        return;
    try {
        // one statement: all of them or none
        ado::Command insert(DataModule1->ADOConnection1);
        // unnest turns the array into rows, one insert each. An address stored in the meantime is
        // passed over: for {3,7,9} with 7 already there, 3 and 9 are added. The named constraint
        // must exist in the database, or the whole statement fails.
        insert.setCommandText(QStringLiteral(
            "INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, STATUS_SEND_MAIL, ID_EMAIL, USING_FIO) "
            "SELECT :ID_LIST_SENDING_EMAILS, 'False', e.id, 'True' FROM unnest(CAST(:IDS AS integer[])) AS e(id) "
            "ON CONFLICT ON CONSTRAINT LIST_DETAIL_SENDING_EMAILS_ONCE DO NOTHING"));
        insert.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
        insert.paramByName(QStringLiteral("IDS")).setValue(intArray(ids));
        insert.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    try {
        ReopenRecipients();
        // The focus is not restored here, because the rows that were shown have just become
        // recipients.
        LoadCandidates(m_candidateConditions, m_candidateParameters);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
}

// Removes the recipients the grid shows; those it does not show stay in the mailing. One statement
// takes the whole list, so a failure leaves the mailing as it was.
void Tfrm_AddDetailSendingEmails::ToolButton4Click()
{
    const QList<int> ids = ShownIds(dxDBGrid1DBTableView1, "ID_EMAIL");
    if (ids.isEmpty())
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(QStringLiteral(
            "DELETE FROM LIST_DETAIL_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS "
            "AND ID_EMAIL = ANY (CAST(:IDS AS integer[]))"));
        remove.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(MailingId);
        remove.paramByName(QStringLiteral("IDS")).setValue(intArray(ids));
        remove.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка выполнения операции: ") + ExceptionText(e));
    }
    try {
        LoadCandidates(m_candidateConditions, m_candidateParameters);
        ReopenRecipients();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списков: ") + ExceptionText(e));
    }
}

// Opens the card of the focused row's counterparty. View and Source must belong to the same query,
// since the record is chosen through one and read through the other.
void Tfrm_AddDetailSendingEmails::OpenCompanyOf(grid::TableView* View, ado::DataSource* Source)
{
    ado::DataSet* data = View->dataSet();
    if (!data || !data->active() || View->focusedRecord() < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст или позиция не выбрана."));
        return;
    }
    // OpenCompanyCard is given the source and no id, so the data set has to stand on the focused
    // record first.
    data->setRecNo(View->focusedRecord());
    DataModule1->OpenCompanyCard(Source);
}

// Opens the card of the focused row's contact person. Here the ids are passed directly, so the
// data set's position is not moved.
void Tfrm_AddDetailSendingEmails::OpenContactOf(grid::TableView* View)
{
    ado::DataSet* data = View->dataSet();
    const int record = View->focusedRecord();
    if (!data || !data->active() || record < 0) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст или позиция не выбрана."));
        return;
    }
    const int person = data->value(record, data->fieldIndex(QStringLiteral("ID_CONTACT_MAN"))).toInt();
    const int company = data->value(record, data->fieldIndex(QStringLiteral("ID_COMPANY"))).toInt();
    // The outer join gives NULL, read as 0, for an address without a contact person; the user is
    // told so and no card opens.
    if (!person) {
        DataModule1->ShowPlainMessage(QStringLiteral("Адрес принадлежит контрагенту: контактное лицо не указано."));
        return;
    }
    // Without a main window link the command ends silently.
    if (MainWindowLink)
        MainWindowLink->OpenContactPersonCard(person, company, false);
}

// Each slot names its grid; the two that open a counterparty also name the data source of that
// same grid.
void Tfrm_AddDetailSendingEmails::ToolButton5Click() { OpenCompanyOf(dxDBGrid2DBTableView1, m_candidatesSource); }
void Tfrm_AddDetailSendingEmails::ToolButton13Click() { OpenCompanyOf(dxDBGrid1DBTableView1, m_recipientsSource); }
void Tfrm_AddDetailSendingEmails::dxBarButton8Click() { OpenContactOf(dxDBGrid2DBTableView1); }
void Tfrm_AddDetailSendingEmails::dxBarButton9Click() { OpenContactOf(dxDBGrid1DBTableView1); }

// Runs the filter window, which is looked up by its name and may be absent. It receives this
// window through a property, so neither needs the other's type here.
void Tfrm_AddDetailSendingEmails::ToolButton7Click()
{
    QDialog* filter = WindowGlobal(QStringLiteral("Tfrm_FiltrSendingEmails"));
    if (!filter) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна Tfrm_FiltrSendingEmails: окно не подключено к программе."));
        return;
    }
    filter->setProperty("RecipientsWindow", QVariant::fromValue<QObject*>(this));
    filter->exec();
    // The filter window is not created here and may outlive this one; clearing the property leaves
    // it no pointer to a destroyed window.
    filter->setProperty("RecipientsWindow", QVariant::fromValue<QObject*>(nullptr));
}

// Opens the field chooser for the candidates' grid. A chooser that cannot be created or shown
// raises an exception, which becomes a message.
void Tfrm_AddDetailSendingEmails::dxBarButton7Click()
{
    try {
        TModalWindow chooser(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), false);
        chooser.SetObject("GridView", dxDBGrid2DBTableView1);
        // The caption is optional: if the label is missing or of another type, the cast gives null
        // and the chooser opens with its own text.
        if (auto* label = qobject_cast<QLabel*>(FindComponent(chooser.Window(), QStringLiteral("Label1"))))
            label->setText(QStringLiteral("Список контактных лиц"));
        chooser.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// Shows what others have changed since the last load, with the conditions and the focused address
// kept.
void Tfrm_AddDetailSendingEmails::dxBarButton3Click()
{
    try {
        ReopenCandidatesKeeping();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списка: ") + ExceptionText(e));
    }
}

void Tfrm_AddDetailSendingEmails::dxBarButton6Click()
{
    try {
        ReopenRecipients();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка открытия списка: ") + ExceptionText(e));
    }
}

// Switches the grouping panel on or off for this grid. FormShow hides it in both grids, so the
// first click after a show brings it up.
void Tfrm_AddDetailSendingEmails::dxBarButton10Click()
{
    dxDBGrid1DBTableView1->setGroupByBox(!dxDBGrid1DBTableView1->groupByBox());
}

void Tfrm_AddDetailSendingEmails::dxBarButton11Click()
{
    dxDBGrid2DBTableView1->setGroupByBox(!dxDBGrid2DBTableView1->groupByBox());
}

// Unticking the box drops the extra conditions; ticking it does nothing. The box then disappears,
// and FormShow reloads both lists, hides the grouping panels and reads the stored layout again.
void Tfrm_AddDetailSendingEmails::CheckBox_filtrClick()
{
    if (ui->CheckBox_filtr->isChecked())
        return;
    ui->CheckBox_filtr->setVisible(false);
    m_candidateConditions.clear();
    m_candidateParameters.clear();
    FormShow();
}

void Tfrm_AddDetailSendingEmails::ToolButton45Click() { accept(); }

// Accepting and rejecting a QDialog both end here, so the closing work is placed here and not in
// the button's slot.
void Tfrm_AddDetailSendingEmails::done(int Result)
{
    // A further call of done must not reload the main window or write the layout again.
    if (!m_closed) {
        m_closed = true;
        // The recipients were stored move by move, so the main window reloads them whatever Result
        // is.
        if (MainWindowLink)
            MainWindowLink->ReloadMailingRecipients();
        // A registry that refuses the layout must not keep the window from closing.
        try {
            dxDBGrid2DBTableView1->storeToRegistry(LayoutKey, LayoutView);
        } catch (const std::exception&) {
            // the layout is not kept this time
        }
    }
    QDialog::done(Result);
}
