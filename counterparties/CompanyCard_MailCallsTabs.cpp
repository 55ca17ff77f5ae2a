// The cards' "ПОЧТА" and "ЗВОНКИ" tabs. Mail: the counterparty's stored messages
// (received and sent, under the user's read scope of module 13) with their commands, and
// the mailings that went to its addresses. Calls: the call log of a period, the
// durations and their total as a clock, the recording played in the program.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "PeriodDates.h"
#include "RowEditRight.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "media/CallAudio.h"
#include <QAction>
#include <QColor>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row per mailing and recipient address, so a mailing sent to two addresses of the
// counterparty appears twice. The WHERE on LIST_EMAIL_CLIENT drops rows whose address has no
// record there, in spite of the outer join; an address without a contact person stays, with an
// empty CONTACT_MAN_NAME. The detail key after the date keeps rows of one date in a fixed order.
const QString MailingsSql = QStringLiteral(
    "SELECT LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS, LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS, "
    "LIST_DETAIL_SENDING_EMAILS.STATUS_SEND_MAIL, LIST_DETAIL_SENDING_EMAILS.ID_EMAIL, LIST_DETAIL_SENDING_EMAILS.USING_FIO, "
    "LIST_SENDING_EMAILS.DATA_SENDING, LIST_SENDING_EMAILS.NAME_SENDING, LIST_SENDING_EMAILS.ID_MANAGER_CREATOR, "
    "LIST_SENDING_EMAILS.TEXT_MAILS, LIST_SENDING_EMAILS.PRIM_SENDING, LIST_SENDING_EMAILS.ATTACH_FILE, "
    "LIST_CONTACT_MAN.CONTACT_MAN_NAME, LIST_EMAIL_CLIENT.ID_COMPANY, LIST_EMAIL_CLIENT.email, "
    "LIST_EMAIL_CLIENT.ID_CONTACT_MAN "
    "FROM LIST_DETAIL_SENDING_EMAILS "
    "LEFT OUTER JOIN LIST_EMAIL_CLIENT ON (LIST_DETAIL_SENDING_EMAILS.ID_EMAIL = LIST_EMAIL_CLIENT.ID_EMAIL) "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_EMAIL_CLIENT.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "INNER JOIN LIST_SENDING_EMAILS ON (LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS = "
    "LIST_SENDING_EMAILS.ID_LIST_SENDING_EMAILS) "
    "WHERE LIST_EMAIL_CLIENT.ID_COMPANY = :ID_COMPANY "
    "ORDER BY LIST_SENDING_EMAILS.DATA_SENDING, LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS");

// One visible grid column. The field name is read as Latin-1 and the caption as UTF-8, so Russian
// text belongs in the caption alone.
struct Col {
    const char* field;
    const char* caption;
    int width;
};

// Appends the columns in list order, which is also their first order on screen. Plain table views
// leave the band at -1; banded ones pass the index that addBand returned.
void addColumns(grid::TableView* view, std::initializer_list<Col> columns, int band = -1)
{
    for (const Col& c : columns) {
        // The column's name is the view's object name plus the field, so the view must be named
        // before this runs, and a field listed twice for one view would give two columns the same
        // name.
        grid::Column* column = view->addColumn(view->objectName() + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setBand(band);
        column->setReadOnly(true);
    }
}

// a lookup column: the key shown as a value of a list of the card
void showLookup(grid::Column* column, ado::Query* list, const char* key, const char* shown)
{
    // The handler keeps the bare pointers, so the list must live as long as the column and both
    // names must be string literals. It runs for each cell text asked for and scans the list from
    // the top, which suits short lists such as one counterparty's contacts.
    column->OnGetDisplayText = [list, key, shown](grid::Column* c, int record, QString& text) {
        const QVariant id = c->view()->value(record, c);
        // Cleared first, so a null key, a closed list or a key that is not found shows a blank
        // cell and not the raw number.
        text.clear();
        if (id.isNull() || !list->active())
            return;
        // The positions are looked up at call time, after the check for an open list, so the
        // handler can be attached while the list is still closed.
        const int k = list->fieldIndex(QLatin1String(key));
        const int v = list->fieldIndex(QLatin1String(shown));
        if (k < 0 || v < 0)
            return;
        // The second comparison goes through integers, so a key held as the number 15 still meets
        // one held as the text "15". The first match wins.
        for (int r = 0; r < list->recordCount(); ++r)
            if (list->value(r, k) == id || list->value(r, k).toInt() == id.toInt()) {
                text = list->value(r, v).toString();
                return;
            }
    };
}

// Turns seconds into clock text for the cells, the footer total and the export, so the three
// agree. Null, non-numeric and negative values give an empty string, while 0 is a real duration
// and goes to the formatter.
QString durationText(const QVariant& seconds)
{
    if (seconds.isNull() || !seconds.isValid() || !ado::Decimal::canConvert(seconds))
        return {};
    const qint64 s = ado::Decimal::fromVariant(seconds).toLongLong();
    return s >= 0 ? media::formatDuration(s) : QString();
}

} // namespace

// --- "ПОЧТА" ---

void TCompanyCard::BuildMailTab()
{
    // Runs once to build the page; nothing is queried here. The lists are opened later by
    // MailTabShow and by the handler of the inner tabs. This flag decides whether the card's own
    // message queries or those of the shared data module feed the grids.
    const bool fiz = m_kind.PrivatePerson;
    ADOQuery_EMAIL_SENDING = NewQuery(QStringLiteral("ADOQuery_EMAIL_SENDING"), MailingsSql);
    ADOQuery_EMAIL_SENDING->setReadOnly(true);

    // The page must already exist under this name, because its layout and children are attached to
    // it straight away.
    QWidget* mail = findChild<QWidget*>(QStringLiteral("cxTabSheet_mail"));
    auto* mailBox = new QVBoxLayout(mail);
    cxPageControlMail = new QTabWidget(mail);
    cxPageControlMail->setObjectName(QStringLiteral("cxPageControlMail"));

    // 1. the stored messages
    auto* storePage = new QWidget;
    storePage->setObjectName(QStringLiteral("cxTabSheetOutlook"));
    auto* storeBox = new QVBoxLayout(storePage);
    storeBox->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(storePage);
    bar->setObjectName(QStringLiteral("BarOutlookMessages"));
    bar->setWindowTitle(QStringLiteral("Outlook сообщения"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    storeBox->addWidget(bar);
    PageControl_OUTLOOK = new QTabWidget(storePage);
    PageControl_OUTLOOK->setObjectName(QStringLiteral("PageControl_OUTLOOK"));
    // These two pointers must be chosen by the same rule as in ActiveMessageList and MailTabShow;
    // otherwise the commands would act on a different list from the one the grid shows.
    ado::Query* inbox = fiz ? ADOQuery_OUTLOOK_INBOX : CompanyDataModule->ADOQuery_OUTLOOK_INBOX;
    ado::Query* outbox = fiz ? ADOQuery_OUTLOOK_OUTBOX : CompanyDataModule->ADOQuery_OUTLOOK_OUTBOX;
    // What differs between the received and sent pages; the loop below builds both from it. The
    // order of the rows sets the tab order, received at 0 and sent at 1, and the Active... methods
    // depend on that.
    const struct {
        ado::Query* list;
        const char* page;
        const char* grid;
        const char* view;
        const char* dateField;
        const char* dateCaption;
        const char* empty;
    } lists[] = {
        {inbox, "Получено", "cxGrid_INBOX", "cxGridDBBandedTableView_INBOX", "ITEM_RECEIVED_TIME", "Получено",
         "<Нет полученных писем>"},
        {outbox, "Отправлено", "cxGrid_OUT_BOX", "cxGridDBBandedTableView1", "ITEM_SENT_ON", "Отправлено",
         " <Нет отправленных писем>"},
    };
    // One menu serves both tables. It is still empty when the loop captures it and gets its
    // commands after the loop, which works because the handlers hold the pointer and open it on
    // request.
    QMenu* popup = new QMenu(storePage);
    popup->setObjectName(QStringLiteral("PopupMenuOutlook"));
    for (const auto& l : lists) {
        auto* g = new grid::Grid;
        g->setObjectName(QLatin1String(l.grid));
        auto* view = g->addView<grid::BandedTableView>(QLatin1String(l.view));
        const int band = view->addBand(QStringLiteral("Полученные"));
        addColumns(view,
                   {{l.dateField, l.dateCaption, 110},
                    {"ITEM_SUBJECT", "Тема", 200},
                    {"ITEM_SENDER_NAME", "Отправитель", 130},
                    {"ITEM_SENDER_EMAIL_ADDRESS", "E-mail отпр.", 130},
                    {"ITEM_RECIPIENT_NAME", "Получатель", 130},
                    {"ITEM_RECIPIENT_ADDRESS", "E-mail получ.", 130},
                    {"ID_CONTACT_MAN", "Адрес принадлежит", 130},
                    {"ID_EMAIL", "Е-mail", 120},
                    {"DATE_INPUT", "Дата загрузки", 110},
                    {"ID_CH", "::", 30}},
                   band);
        // the other columns of the table, without captions, for the column chooser
        for (const char* hidden : {"ID_LIST_MSOUTLOOK_MESSAGES", "EXPORT_SESSION_ID", "ID_MANAGER", "DIRECTION",
                                   "ITEM_ENTRY_ID", "ITEM_INTERNET_CODEPAGE", "ITEM_RECIPIENT_TYPE", "ITEM_IMPORTANCE",
                                   "ITEM_SENSITIVITY", "ITEM_CATEGORIES", "ID_COMPANY", "PRIM_MESSAGE"}) {
            // ID_LIST_MSOUTLOOK_MESSAGES in this group is more than an extra for the chooser:
            // MessageTrashClick reads the message key from that column, so it has to stay in the
            // view even though it is hidden.
            grid::Column* c = view->addColumn(view->objectName() + QLatin1String(hidden));
            c->setFieldName(QLatin1String(hidden));
            c->setBand(band);
            c->setVisible(false);
            c->setReadOnly(true);
        }
        // Each view shows its own date and gets the other one hidden. The received list displays
        // ITEM_RECEIVED_TIME, so here it gains ITEM_SENT_ON; for the sent list it is the reverse.
        // Adding a fixed field would duplicate a column in one of the two.
        const QString other = QLatin1String(l.dateField) == QLatin1String("ITEM_RECEIVED_TIME")
                                  ? QStringLiteral("ITEM_SENT_ON")
                                  : QStringLiteral("ITEM_RECEIVED_TIME");
        grid::Column* c = view->addColumn(view->objectName() + other);
        c->setFieldName(other);
        c->setBand(band);
        c->setVisible(false);
        // The visible caption is just "::", so a readable name is supplied as the alternate one.
        view->columnByFieldName(QStringLiteral("ID_CH"))->setAlternateCaption(QStringLiteral("Отметить"));
        view->columnByFieldName(QStringLiteral("ID_CH"))
            ->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
        // The rows hold keys; the names come from the card's contact and address lists. Until
        // those lists are open the two columns stay blank, without an error.
        showLookup(view->columnByFieldName(QStringLiteral("ID_CONTACT_MAN")), ADOQuery2, "ID_CONTACT_MAN",
                   "contact_man_name");
        showLookup(view->columnByFieldName(QStringLiteral("ID_EMAIL")), ADOQuery_select_email, "id_email", "email");
        grid::Column* subject = view->columnByFieldName(QStringLiteral("ITEM_SUBJECT"));
        subject->setFooterSummary(grid::SummaryKind::Count);
        grid::Column* date = view->columnByFieldName(QLatin1String(l.dateField));
        date->setFooterSummary(grid::SummaryKind::Count);
        date->setFooterFormat(QStringLiteral("Всего в списке: %1"));
        view->setFooter(true);
        view->setEmptyText(QString::fromUtf8(l.empty));
        // Each view has its own data source, which MessageDetailsClick later hands to the viewer
        // window so that it works on the same list.
        view->setDataSource(new ado::DataSource(l.list, this));
        // Marked as handled so that the grid does not add its own reaction to the double click.
        // The command takes its list from the current tab, which is the one that was clicked,
        // since the other page is not visible.
        view->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
            handled = true;
            MessageDetailsClick();
        };
        QTableView* table = view->tableWidget();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [table, popup](const QPoint& pos) { popup->popup(table->mapToGlobal(pos)); });
        PageControl_OUTLOOK->addTab(g, QString::fromUtf8(l.page));
        // The views are kept in members so that ActiveMessageView can return the one that belongs
        // to the current tab.
        if (l.list == inbox)
            cxGridDBBandedTableView_INBOX = view;
        else
            cxGridDBBandedTableView1 = view;
    }
    // Makes a command owned by the card, not by a bar or menu, because the same action object is
    // placed in both. The object name is set so that the action can be found by it.
    auto action = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, auto run) {
        auto* a = new QAction(style()->standardIcon(icon), text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    QAction* details = action("OutlookDetails", QStringLiteral("Подробнее"), QStyle::SP_FileDialogInfoView,
                              [this] { MessageDetailsClick(); });
    QAction* refresh = action("OutlookRefresh", QStringLiteral("Обновить"), QStyle::SP_BrowserReload,
                              [this] { MessageRefreshClick(); });
    QAction* trash = action("OutlookTrash", QStringLiteral("В корзину"), QStyle::SP_TrashIcon,
                            [this] { MessageTrashClick(); });
    QAction* excel = action("OutlookExport", fiz ? QStringLiteral("Экспорт списка") : QStringLiteral("Excel"),
                            QStyle::SP_DialogSaveButton, [this] { MessageExportClick(); });
    excel->setToolTip(QStringLiteral("Экспорт списка"));
    bar->addActions({details, refresh, trash, excel});
    // The grouping panel button exists on the legal card alone. The cast gives null for a view
    // that is not banded, and the click then does nothing.
    if (!fiz) {
        QAction* groups = action("OutlookGroupBox", QString(), QStyle::SP_FileDialogListView, [this] {
            if (auto* view = qobject_cast<grid::BandedTableView*>(ActiveMessageView()))
                DataModule1->ToggleBandedGroupByBox(view);
        });
        groups->setToolTip(QStringLiteral("Панель группировки"));
        bar->addAction(groups);
    }
    // The same action objects as on the toolbar, in another order, so a change to one of them,
    // such as disabling it, shows in both places.
    popup->addActions({details, excel, trash, refresh});
    storeBox->addWidget(PageControl_OUTLOOK, 1);
    auto* access = new QLabel(QStringLiteral("Внимание список показан по Вашему уровню доступа"), storePage);
    access->setObjectName(QStringLiteral("LabelOutlookAccess"));
    access->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); padding: 2px;"));
    storeBox->addWidget(access);
    // This page must remain at index 0 and the mailings at index 1: MailTabShow hides and selects
    // pages by these numbers.
    cxPageControlMail->addTab(storePage, QStringLiteral("Почтовый ящик"));

    // 2. the mailings
    auto* mailings = new QWidget;
    mailings->setObjectName(QStringLiteral("cxTabSheetMailings"));
    auto* mailingsBox = new QVBoxLayout(mailings);
    mailingsBox->setContentsMargins(2, 2, 2, 2);
    auto* sendings = new grid::Grid(mailings);
    sendings->setObjectName(QStringLiteral("Grid_EMAIL_SENDING"));
    Grid_EMAIL_SENDINGDBTableView1 = sendings->addView<grid::TableView>(QStringLiteral("Grid_EMAIL_SENDINGDBTableView1"));
    addColumns(Grid_EMAIL_SENDINGDBTableView1, {{"NAME_SENDING", "Тема рассылки", 220},
                                               {"STATUS_SEND_MAIL", "Отправлено", 80},
                                               {"CONTACT_MAN_NAME", "Получатель", 180},
                                               {"email", "E@mail", 160},
                                               {"DATA_SENDING", "Дата", 100}});
    // The tick shows whether the mail went out; the editor itself is made read-only as well as the
    // column.
    grid::EditorProperties sent = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
    sent.readOnly = true;
    Grid_EMAIL_SENDINGDBTableView1->columnByFieldName(QStringLiteral("STATUS_SEND_MAIL"))->setEditor(sent);
    Grid_EMAIL_SENDINGDBTableView1->setColumnAutoWidth(true);
    auto* sendingsSource = new ado::DataSource(ADOQuery_EMAIL_SENDING, this);
    Grid_EMAIL_SENDINGDBTableView1->setDataSource(sendingsSource);
    mailingsBox->addWidget(sendings, 1);
    auto* note = new QGroupBox(QStringLiteral("Примечание"), mailings);
    note->setObjectName(QStringLiteral("GroupBoxMailingNote"));
    auto* noteBox = new QVBoxLayout(note);
    auto* memo = new QPlainTextEdit(note);
    memo->setObjectName(QStringLiteral("MemoMailingNote"));
    memo->setReadOnly(true);
    memo->setMaximumHeight(90);
    noteBox->addWidget(memo);
    mailingsBox->addWidget(note);
    // Shows the note of the current mailing. The check for a closed or empty list comes before the
    // field is read, and in that case the memo is cleared.
    auto showNote = [this, memo] {
        ado::DataSet* list = ADOQuery_EMAIL_SENDING;
        memo->setPlainText(list->active() && !list->isEmpty()
                               ? list->fieldByName(QStringLiteral("PRIM_SENDING")).asString()
                               : QString());
    };
    // Three signals are needed: moving between rows, opening the list, and closing it, so that the
    // note of an earlier counterparty does not linger over an empty grid.
    connect(ADOQuery_EMAIL_SENDING, &ado::DataSet::currentRowChanged, this, showNote);
    connect(ADOQuery_EMAIL_SENDING, &ado::DataSet::opened, this, showNote);
    connect(ADOQuery_EMAIL_SENDING, &ado::DataSet::closed, this, showNote);
    cxPageControlMail->addTab(mailings, QStringLiteral("Рассылки"));

    // 3. an empty page
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("cxTabSheetHalvecast"));
    cxPageControlMail->addTab(empty, QStringLiteral("Halvecast"));
    mailBox->addWidget(cxPageControlMail);

    // The lists are loaded when the user comes to the tab, so a card opened for other data does
    // not wait for mail queries. In design mode nothing is loaded.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this, mail](int) {
        if (cxPageControl1->currentWidget() == mail && !DesignMode)
            MailTabShow();
    });
    // Each switch to the mailings page runs the query again for the card's counterparty. An
    // exception must be caught here, since it may not pass out through Qt's signal delivery.
    connect(cxPageControlMail, &QTabWidget::currentChanged, this, [this, mailings](int) {
        if (cxPageControlMail->currentWidget() == mailings && !DesignMode)
            try {
                ReopenForCompany(ADOQuery_EMAIL_SENDING);
            } catch (const std::exception& e) {
                DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка рассылок: ") + ExceptionText(e));
            }
    });
}

// Settles which inner page is visible first, then loads the lists. It runs on each visit to the
// mail tab, so what it does has to bear repeating.
void TCompanyCard::MailTabShow()
{
    // the legal card keeps the store page hidden, every time
    if (!m_kind.PrivatePerson)
        cxPageControlMail->setTabVisible(0, false);
    // Makes sure that the hidden store page is not the current one. Moving to index 1 also fires
    // the inner tab handler, which loads the mailings.
    if (cxPageControlMail->currentIndex() == 0 && !cxPageControlMail->isTabVisible(0))
        cxPageControlMail->setCurrentIndex(1);
    try {
        // Called directly as well, because no change signal comes when the mailings page was
        // already current, for example on a second visit to the tab.
        ReopenForCompany(ADOQuery_EMAIL_SENDING);
        // Must come before the lists are opened. If any step here throws, the remaining ones are
        // skipped and one message is shown.
        PrepareOutlookLists();
        for (ado::Query* list : {m_kind.PrivatePerson ? ADOQuery_OUTLOOK_INBOX : CompanyDataModule->ADOQuery_OUTLOOK_INBOX,
                                 m_kind.PrivatePerson ? ADOQuery_OUTLOOK_OUTBOX : CompanyDataModule->ADOQuery_OUTLOOK_OUTBOX})
            list->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списков почты: ") + ExceptionText(e));
    }
}

// Pairs with ActiveMessageView: both treat tab 1 as sent and anything else as received, so the
// query and the grid used by one command belong together. Change the two methods at the same time.
ado::Query* TCompanyCard::ActiveMessageList()
{
    const bool sent = PageControl_OUTLOOK->currentIndex() == 1;
    if (m_kind.PrivatePerson)
        return sent ? ADOQuery_OUTLOOK_OUTBOX : ADOQuery_OUTLOOK_INBOX;
    return sent ? CompanyDataModule->ADOQuery_OUTLOOK_OUTBOX : CompanyDataModule->ADOQuery_OUTLOOK_INBOX;
}

grid::TableView* TCompanyCard::ActiveMessageView()
{
    return PageControl_OUTLOOK->currentIndex() == 1 ? cxGridDBBandedTableView1 : cxGridDBBandedTableView_INBOX;
}

void TCompanyCard::MessageDetailsClick()
{
    ado::Query* list = ActiveMessageList();
    grid::TableView* view = ActiveMessageView();
    // The query and the grid are both checked: rows may be loaded while none is focused, and the
    // viewer needs a definite message to show.
    if (!list->active() || list->isEmpty() || view->focusedRecord() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Список не заполнен. Позиция не указана."));
        return;
    }
    try {
        // The window is created by its class name and receives the grid's data source, not a copy
        // of the message. A failure to create it is reported by the catch below.
        TModalWindow viewer(QStringLiteral("Tfrm_ViewTxtEmailMessage"), true);
        viewer.SetObject("MasterSource", view->dataSource());
        viewer.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::MessageRefreshClick()
{
    ado::Query* list = ActiveMessageList();
    try {
        // Closing first forces the query to run again. The parameters are left as they were, so
        // the same selection is read afresh; after a failed open the user gets the message and no
        // old rows.
        list->close();
        list->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка: ") + ExceptionText(e));
    }
}

void TCompanyCard::MessageTrashClick()
{
    // The steps go from cheap to final: a focused row, the right to edit it, the user's consent,
    // and then the move to the trash. Any refusal ends the command with nothing changed.
    grid::TableView* view = ActiveMessageView();
    const int record = view->focusedRecord();
    if (record < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    // The key is read before the question is asked, from the same record index that is removed at
    // the end.
    const int key = view->value(record, view->columnByFieldName(QStringLiteral("ID_LIST_MSOUTLOOK_MESSAGES"))).toInt();
    if (!MayEditRow(13, CurrentCompanyId(), key))
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    // The row leaves the grid only after the move succeeded. Just the loaded copy is removed,
    // without running the query again, so the rest of the list stays in place.
    if (DataModule1->SendToTrash(13, key))
        view->removeLoadedRecord(record);
}

void TCompanyCard::MessageExportClick()
{
    // Exports the grid of the current tab, received or sent. Without a main window link the
    // command does nothing.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(ActiveMessageView(), QStringLiteral("Lis.xlsx"));
}

// --- "ЗВОНКИ" ---

void TCompanyCard::BuildCallsTab()
{
    QWidget* calls = findChild<QWidget*>(QStringLiteral("cxTabSheet_calls"));
    auto* callsBox = new QVBoxLayout(calls);
    callsBox->setContentsMargins(2, 2, 2, 2);
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("Период с"), calls));
    // The pairs hold the addresses of the member pointers, so each new editor is stored in its
    // member as it is created. Both start at today, which makes the first search cover the current
    // day. The label "по" goes in after the first editor.
    for (auto [edit, name] : {std::pair{&CallsDateEdit1, "DateEdit1"}, std::pair{&CallsDateEdit2, "DateEdit2"}}) {
        *edit = new QDateEdit(QDate::currentDate(), calls);
        (*edit)->setObjectName(QLatin1String(name));
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        strip->addWidget(*edit);
        if (edit == &CallsDateEdit1)
            strip->addWidget(new QLabel(QStringLiteral("по"), calls));
    }
    auto* presets = new QToolButton(calls);
    presets->setObjectName(QStringLiteral("ButtonCallsPeriod"));
    presets->setText(QStringLiteral("Период"));
    presets->setPopupMode(QToolButton::InstantPopup);
    auto* presetMenu = new QMenu(presets);
    presetMenu->setObjectName(QStringLiteral("PopupMenuCallsPeriod"));
    const char* const names[] = {"Сегодня", "Завтра", "Вчера", "Неделя", "Месяц"};
    // The position in the menu is the preset number passed to CallsPeriod, so this list and the
    // periods array there must keep the same order: 0 is today, 3 the week, 4 the month.
    for (int i = 0; i < 5; ++i) {
        QAction* a = presetMenu->addAction(QString::fromUtf8(names[i]));
        a->setObjectName(QStringLiteral("CallsPeriod%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { CallsPeriod(i); });
    }
    presets->setMenu(presetMenu);
    strip->addWidget(presets);
    auto* search = new QPushButton(QStringLiteral("Показать"), calls);
    search->setObjectName(QStringLiteral("ButtonSearch"));
    connect(search, &QPushButton::clicked, this, [this] { CallsSearch(); });
    strip->addWidget(search);
    // editingFinished also comes when the field merely loses focus. While the list is closed, for
    // instance after a failed query, leaving a date field does not start a search; "Показать"
    // does.
    for (QDateEdit* edit : {CallsDateEdit1, CallsDateEdit2})
        connect(edit, &QDateEdit::editingFinished, this, [this] {
            if (ADOQueryPhoneCall->active())
                CallsSearch();
        });
    strip->addSpacing(20);
    auto* bar = new QToolBar(calls);
    bar->setObjectName(QStringLiteral("BarCalls"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // Unlike the mail commands, these are created by the toolbar, since no menu shares them.
    auto action = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon, auto run) {
        auto* a = bar->addAction(style()->standardIcon(icon), text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    action("CallsPlay", QStringLiteral("Прослушать файл"), QStyle::SP_MediaPlay, [this] { CallsPlayClick(); });
    action("CallsColumns", QStringLiteral("Таблица"), QStyle::SP_FileDialogDetailedView,
           [this] { ChooseColumnsOf(GridLogCallDBTableView1, QStringLiteral("Отчет [звонки]")); });
    action("CallsRefresh", QStringLiteral("Обновить"), QStyle::SP_BrowserReload, [this] { CallsRefreshClick(); });
    strip->addWidget(bar);
    strip->addStretch();
    callsBox->addLayout(strip);

    auto* callGrid = new grid::Grid(calls);
    callGrid->setObjectName(QStringLiteral("GridLogCall"));
    GridLogCallDBTableView1 = callGrid->addView<grid::TableView>(QStringLiteral("GridLogCallDBTableView1"));
    grid::TableView* view = GridLogCallDBTableView1;
    addColumns(view, {{"ID", "", 40},
                      {"PRIM", "Направление", 120},
                      {"DATE_CAL", "Дата", 90},
                      {"TIME_START", "Начало", 70},
                      {"TIME_FINAL", "Завершен", 70},
                      {"seconds", " Длит-сть", 70},
                      {"TEL_NUMBER", "№ Телефона", 110},
                      {"CONTACT_MAN_NAME", "Контактное лицо", 150},
                      {"MANAGER_NAME", "Ответственный", 130},
                      {"SAVE_FILE", "Файл записи разговора", 200},
                      {"IS_CANCEL", "Отменен", 60}});
    // The column has an empty caption, so a name is given for places that use the alternate one.
    view->columnByFieldName(QStringLiteral("ID"))->setAlternateCaption(QStringLiteral("ID"));
    grid::EditorProperties date = grid::EditorProperties::ofKind(grid::EditorKind::Date);
    date.displayFormat = QStringLiteral("dd.MM.yyyy");
    view->columnByFieldName(QStringLiteral("DATE_CAL"))->setEditor(date);
    grid::EditorProperties time = grid::EditorProperties::ofKind(grid::EditorKind::Time);
    time.displayFormat = QStringLiteral("HH:mm:ss");
    view->columnByFieldName(QStringLiteral("TIME_START"))->setEditor(time);
    view->columnByFieldName(QStringLiteral("TIME_FINAL"))->setEditor(time);
    view->columnByFieldName(QStringLiteral("IS_CANCEL"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::CheckBox));
    // the recording's path in the colour of a link; "Прослушать файл" plays it
    grid::Column* recording = view->columnByFieldName(QStringLiteral("SAVE_FILE"));
    // The handler compares column pointers, so the colour follows the recording column wherever
    // the user moves it.
    view->OnCustomDrawCell = [recording](grid::TableView*, grid::TableView::CellDraw& cell) {
        if (cell.column == recording)
            cell.text = QColor(Qt::blue);
    };
    // the duration as a clock (whole hours past a day), and their total below
    grid::Column* duration = view->columnByFieldName(QStringLiteral("seconds"));
    duration->setAlternateCaption(QStringLiteral("Продолжительность"));
    duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The sum is taken over the raw seconds and turned into a clock only for display. Two calls of
    // 50 seconds add up to 100 and are then formatted as one duration; clock texts could not be
    // added like that.
    duration->setFooterSummary(grid::SummaryKind::Sum);
    duration->OnGetDisplayText = [](grid::Column* c, int record, QString& text) {
        text = durationText(c->view()->value(record, c));
    };
    duration->OnGetSummaryText = [](grid::Column*, const QVariant& value, QString& text) { text = durationText(value); };
    // The export gets the same clock text as the screen instead of the raw number of seconds.
    duration->OnExportValue = [](grid::Column* c, int record) -> QVariant {
        return durationText(c->view()->value(record, c));
    };
    grid::Column* direction = view->columnByFieldName(QStringLiteral("PRIM"));
    direction->setFooterSummary(grid::SummaryKind::Count);
    direction->setFooterFormat(QStringLiteral("Всего: %1"));
    view->columnByFieldName(QStringLiteral("DATE_CAL"))->setFooterSummary(grid::SummaryKind::Count);
    view->setFooter(true);
    view->setDataSource(new ado::DataSource(ADOQueryPhoneCall, this));
    callsBox->addWidget(callGrid, 1);

    // The call list is read again on each visit to the tab, with the dates currently in the
    // editors.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, [this, calls](int) {
        if (cxPageControl1->currentWidget() == calls && !DesignMode)
            CallsSearch();
    });
}

void TCompanyCard::CallsSearch()
{
    try {
        // Closed before the parameters change, so that the new values take effect with the open
        // below.
        ADOQueryPhoneCall->close();
        // whole days: the first from its start, the last to its end
        ADOQueryPhoneCall->paramByName(QStringLiteral("dat1")).setValue(QDateTime(CallsDateEdit1->date(), QTime(0, 0)));
        // The end is inclusive to the millisecond. With 5 March in both editors the range runs
        // from 00:00:00.000 to 23:59:59.999 of that day, so a single date still finds its calls.
        ADOQueryPhoneCall->paramByName(QStringLiteral("dat2"))
            .setValue(QDateTime(CallsDateEdit2->date(), QTime(23, 59, 59, 999)));
        // Filled in only while it is empty; a value already bound is kept. CallsRefreshClick is
        // the path that sets the current counterparty unconditionally.
        if (ADOQueryPhoneCall->paramByName(QStringLiteral("id_company")).value().isNull())
            ADOQueryPhoneCall->paramByName(QStringLiteral("id_company")).setValue(CurrentCompanyId());
        ADOQueryPhoneCall->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка звонков: ") + ExceptionText(e));
    }
}

// Differs from a plain search by binding the counterparty again first. CallsSearch then finds the
// parameter filled, leaves it alone and applies the dates.
void TCompanyCard::CallsRefreshClick()
{
    ADOQueryPhoneCall->close();
    ADOQueryPhoneCall->paramByName(QStringLiteral("id_company")).setValue(CurrentCompanyId());
    CallsSearch();
}

void TCompanyCard::CallsPeriod(int Preset)
{
    const NamedPeriod periods[] = {NamedPeriod::Today, NamedPeriod::Tomorrow, NamedPeriod::Yesterday, NamedPeriod::Week,
                                   NamedPeriod::Month};
    // The preset is clamped to the array, so -1 would act as 0, today, and 7 as 4, the month.
    const auto [first, last] = NamedPeriodDates(periods[qBound(0, Preset, 4)], QDate::currentDate());
    // Setting the dates from code does not raise editingFinished, so the search has to be started
    // explicitly, and it runs once, after both dates are in place.
    CallsDateEdit1->setDate(first);
    CallsDateEdit2->setDate(last);
    CallsSearch();
}

// The recording of the current call, played in the program when it is a WAV file.
void TCompanyCard::CallsPlayClick()
{
    ado::Query* list = ADOQueryPhoneCall;
    // A closed or empty list gives the same empty path as a call without a recording, so both end
    // in the first message. Trimming makes a path of blanks count as empty too.
    const QString path = list->active() && !list->isEmpty()
                             ? list->fieldByName(QStringLiteral("SAVE_FILE")).asString().trimmed()
                             : QString();
    if (path.isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Запись файла не осуществлялась."));
        return;
    }
    const QFileInfo file(path);
    // isFile also turns away a path that leads to a folder. The message names just the file,
    // without its directory.
    if (!file.isFile() || !file.isReadable()) {
        DataModule1->ShowInfoMessage(file.fileName() + QStringLiteral(" файл больше не существует либо не доступен."));
        return;
    }
    // The player is one shared instance for the program. A false result is reported as a recording
    // that is not in WAV format.
    if (!media::WavPlayer::instance().play(path))
        DataModule1->ShowInfoMessage(file.fileName()
                                     + QStringLiteral(" не является записью разговора в формате WAV и не воспроизводится."));
}
