// The mailings page: the mailings of a period with the recipients of the focused one,
// the note and the options under them, the page's commands (new, edit, delete, send,
// preview, recipients), and the two mail operations other windows use: the check that
// mail can be used and the message window over the user's message store.
#include "ErrorText.h"
#include "MainWindowSql.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "mail/MailError.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace {

// The pointer is tested first, so a null DataModule1 gives false instead of being dereferenced.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

// The joins are outer joins, so a recipient whose address, counterparty, contact person or manager
// row is gone still appears, with nulls in those columns. ID_COMPANY is taken from COMPANY, so it
// is null as well when that row is gone, and currentInt() then reads it as 0. The manager here is
// the counterparty's, not the author of the mailing.
const QString RecipientsSql = QStringLiteral(
    "SELECT LIST_DETAIL_SENDING_EMAILS.*, LIST_EMAIL_CLIENT.email, LIST_EMAIL_CLIENT.ID_CONTACT_MAN, "
    "COMPANY.COMPANY_NAME, COMPANY.ID_COMPANY, COMPANY.FAM_FIZ, COMPANY.NAME_FIZ, COMPANY.OTCH_FIZ, COMPANY.YUR_FIZ, "
    "COMPANY.ID_MANAGER, MANAGERS.MANAGER_NAME, LIST_CONTACT_MAN.CONTACT_MAN_NAME, "
    "LIST_CONTACT_MAN.DISCRIPTION_CONTACT_MAN, LIST_CONTACT_MAN.NAME_PART, LIST_CONTACT_MAN.FAM_PART, "
    "LIST_CONTACT_MAN.OTCH_PART "
    "FROM LIST_DETAIL_SENDING_EMAILS "
    "LEFT OUTER JOIN LIST_EMAIL_CLIENT ON (LIST_DETAIL_SENDING_EMAILS.ID_EMAIL = LIST_EMAIL_CLIENT.ID_EMAIL) "
    "LEFT OUTER JOIN COMPANY ON (LIST_EMAIL_CLIENT.ID_COMPANY = COMPANY.ID_COMPANY) "
    "LEFT OUTER JOIN LIST_CONTACT_MAN ON (LIST_EMAIL_CLIENT.ID_CONTACT_MAN = LIST_CONTACT_MAN.ID_CONTACT_MAN) "
    "LEFT OUTER JOIN MANAGERS ON (COMPANY.ID_MANAGER = MANAGERS.ID_MANAGER) "
    "WHERE LIST_DETAIL_SENDING_EMAILS.ID_LIST_SENDING_EMAILS = :ID_LIST_SENDING_EMAILS "
    "ORDER BY LIST_DETAIL_SENDING_EMAILS.ID_LIST_DETAIL_SENDING_EMAILS");

// One row of a column table for addColumns(). The pointers refer to string literals, and the
// captions are UTF-8 because they hold Cyrillic text.
struct MailColumn {
    const char* field;
    const char* caption;
    int width;
    bool visible;
};

// Columns are added in the order of the list. The object name is the view's name followed by the
// field, so USING_FIO in dxDBGrid5DBTableView1 becomes "dxDBGrid5DBTableView1USING_FIO"; the view
// therefore needs its own name before this call.
void addColumns(grid::TableView* view, std::initializer_list<MailColumn> columns)
{
    for (const MailColumn& c : columns) {
        grid::Column* column = view->addColumn(view->objectName() + QLatin1String(c.field));
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setVisible(c.visible);
    }
}

// Compares as text, so the stored string "True" and a real boolean (which QVariant turns into
// "true") both count. Null gives an empty string and so false; a numeric 1 gives "1" and is false
// too.
bool isTrue(const QVariant& v) { return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

// the current row's value; null without a row or without such a field
QVariant currentValue(ado::DataSet* ds, const char* field)
{
    // The order matters: the row test is reached on an open set alone, and fieldByName() below
    // runs after the field is known to exist.
    if (!ds->active() || ds->isEmpty() || ds->fieldIndex(QLatin1String(field)) < 0)
        return {};
    return ds->fieldByName(QLatin1String(field)).value();
}

// Null, a missing row, a missing field and text that is not a number all come back as 0. The
// commands below use 0 as "nothing selected", which relies on real keys being non-zero.
int currentInt(ado::DataSet* ds, const char* field) { return currentValue(ds, field).toInt(); }

} // namespace

// --- the grids, made with the other page grids ---

void Tfrm_MainWindow::BuildMailingsPageGrids()
{
    QWidget* page = ui->cxTabSheetDirectMail;
    // The cast is unchecked, so the designed page must keep a vertical box layout. The loop that
    // follows runs from the last item down because takeAt() shifts the later items, and a forward
    // loop would skip some.
    auto* pageBox = static_cast<QVBoxLayout*>(page->layout());
    // the designed filler goes: the lists take the page
    for (int i = pageBox->count() - 1; i >= 0; --i)
        if (pageBox->itemAt(i)->spacerItem())
            delete pageBox->takeAt(i);

    auto* split = new QSplitter(Qt::Vertical, page);
    split->setObjectName(QStringLiteral("SplitterMail"));
    // Neither half can be dragged down to nothing, so both lists stay reachable.
    split->setChildrenCollapsible(false);

    // the mailings, with the note beside them
    auto* top = new QWidget(split);
    top->setObjectName(QStringLiteral("PanelMailings"));
    auto* topBox = new QHBoxLayout(top);
    topBox->setContentsMargins(0, 0, 0, 0);
    Grid_LIST_SENDING_EMAILS = new grid::Grid(top);
    Grid_LIST_SENDING_EMAILS->setObjectName(QStringLiteral("Grid_LIST_SENDING_EMAILS"));
    Grid_LIST_SENDING_EMAILSDBTableView1 =
        Grid_LIST_SENDING_EMAILS->addView<grid::TableView>(QStringLiteral("Grid_LIST_SENDING_EMAILSDBTableView1"));
    // ID_MANAGER_CREATOR is a hidden column; the author checks in the delete commands read that
    // field from the data set, not from the grid.
    addColumns(Grid_LIST_SENDING_EMAILSDBTableView1, {{"ID_LIST_SENDING_EMAILS", "№", 50, true},
                                                     {"DATA_SENDING", "Дата", 90, true},
                                                     {"NAME_SENDING", "Тема", 250, true},
                                                     {"ID_MANAGER_CREATOR", "", 40, false},
                                                     {"MANAGER_NAME", "Ответственный", 150, true},
                                                     {"TEXT_MAILS", "Текст", 200, true},
                                                     {"ATTACH_FILE", "Прикрепить", 200, true}});
    Grid_LIST_SENDING_EMAILSDBTableView1->setColumnAutoWidth(true);
    topBox->addWidget(Grid_LIST_SENDING_EMAILS, 1);
    GroupBox_PRIM = new QGroupBox(QStringLiteral("Примечание"), top);
    GroupBox_PRIM->setObjectName(QStringLiteral("GroupBox_PRIM"));
    // The note keeps 260 pixels and the grid, added with stretch 1, takes the remaining width.
    // Hiding the group box hands its width to the grid.
    GroupBox_PRIM->setFixedWidth(260);
    auto* primBox = new QVBoxLayout(GroupBox_PRIM);
    Memo_PRIM_SENDING = new QPlainTextEdit(GroupBox_PRIM);
    Memo_PRIM_SENDING->setObjectName(QStringLiteral("Memo_PRIM_SENDING"));
    primBox->addWidget(Memo_PRIM_SENDING);
    topBox->addWidget(GroupBox_PRIM);

    // the recipients, their bar and the options under them
    auto* bottom = new QWidget(split);
    bottom->setObjectName(QStringLiteral("PanelMailRecipients"));
    auto* bottomBox = new QVBoxLayout(bottom);
    bottomBox->setContentsMargins(0, 0, 0, 0);
    bottomBox->setSpacing(2);
    auto* recipientsBar = new QWidget(bottom);
    // BuildMailingsPage() finds this widget by its name to put the recipients' commands in it, so
    // the name must stay the same in both places.
    recipientsBar->setObjectName(QStringLiteral("BarDockMailRecipients"));
    // The layout has to be a horizontal box: BuildMailingsPage() casts it to QHBoxLayout without a
    // check when it adds the stretch.
    recipientsBar->setLayout(new QHBoxLayout);
    recipientsBar->layout()->setContentsMargins(0, 0, 0, 0);
    bottomBox->addWidget(recipientsBar);
    dxDBGrid5 = new grid::Grid(bottom);
    dxDBGrid5->setObjectName(QStringLiteral("dxDBGrid5"));
    dxDBGrid5DBTableView1 = dxDBGrid5->addView<grid::TableView>(QStringLiteral("dxDBGrid5DBTableView1"));
    addColumns(dxDBGrid5DBTableView1, {{"ID_LIST_DETAIL_SENDING_EMAILS", "", 40, false},
                                       {"ID_LIST_SENDING_EMAILS", "", 40, false},
                                       {"ID_EMAIL", "", 40, false},
                                       {"COMPANY_NAME", "Контрагент", 200, true},
                                       {"CONTACT_MAN_NAME", "Получатель", 180, true},
                                       {"email", "e-mail", 160, true},
                                       {"NAME_PART", "Имя", 90, true},
                                       {"OTCH_PART", "Отчество", 100, true},
                                       {"DISCRIPTION_CONTACT_MAN", "Должность", 120, true},
                                       {"ID_MANAGER", "", 40, false},
                                       {"MANAGER_NAME", "Ответственный", 130, true},
                                       {"USING_FIO", "[ФИО]", 50, true},
                                       {"STATUS_SEND_MAIL", "Отправлено", 80, true}});
    dxDBGrid5DBTableView1->setColumnAutoWidth(true);
    // Nothing is typed into this grid. The USING_FIO flag is changed through CheckBox_using_fio
    // under it, which updates the table and reloads the list.
    for (grid::Column* c : dxDBGrid5DBTableView1->columns())
        c->setReadOnly(true);
    // The result of the column lookup is used unchecked, so both fields must stay in the column
    // list above.
    for (const char* field : {"USING_FIO", "STATUS_SEND_MAIL"}) {
        grid::EditorProperties box = grid::EditorProperties::ofKind(grid::EditorKind::CheckBox);
        box.readOnly = true;
        dxDBGrid5DBTableView1->columnByFieldName(QLatin1String(field))->setEditor(box);
    }
    bottomBox->addWidget(dxDBGrid5, 1);

    auto* options = new QWidget(bottom);
    options->setObjectName(QStringLiteral("PanelMailOptions"));
    auto* optionsBox = new QVBoxLayout(options);
    optionsBox->setContentsMargins(6, 2, 6, 2);
    optionsBox->setSpacing(2);
    auto* hint = new QLabel(
        QStringLiteral(" [Предварительно установите теги в шаблоне письма которые будут заменены на значения]"), options);
    hint->setObjectName(QStringLiteral("LabelMailTags"));
    auto* tags = new QLabel(QStringLiteral(" FIO = Фамилия Имя Отчество, PARTI = Имя, PARTF = Фамилия, PARTO = Отчество"),
                            options);
    tags->setObjectName(QStringLiteral("LabelMailTagNames"));
    CheckBox_using_fio = new QCheckBox(QStringLiteral("Указать [ФИО контактного лица] в теле сообщения"), options);
    CheckBox_using_fio->setObjectName(QStringLiteral("CheckBox_using_fio"));
    // Unlike the box before it, this one is not tied to a recipient row: ShowMailingRow() leaves
    // it alone, and ToolButton_start_sendClick() reads its state at the moment of sending and
    // applies it to the whole mailing.
    CheckBox_tema_fio = new QCheckBox(QStringLiteral("Указать [ФИО контактного лица] в теме письма"), options);
    CheckBox_tema_fio->setObjectName(QStringLiteral("CheckBox_tema_fio"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox_using_fio);
    boxes->addWidget(CheckBox_tema_fio);
    boxes->addStretch();
    optionsBox->addWidget(hint);
    optionsBox->addWidget(tags);
    optionsBox->addLayout(boxes);
    bottomBox->addWidget(options);

    // The order of these two calls gives the indexes used below: 0 is the mailings half, 1 the
    // recipients half. Equal stretch factors share extra height evenly between them.
    split->addWidget(top);
    split->addWidget(bottom);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    pageBox->addWidget(split, 1);
}

// --- the page's lists and commands ---

void Tfrm_MainWindow::BuildMailingsPage()
{
    ado::Query* mailings = ADOQuery_SELECT_LIST_SENDING_MAILS;
    ado::Query* recipients = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    recipients->setSql(RecipientsSql);
    // The key field named here is also the parameter name in RecipientsSql, which is how the
    // recipients are tied to the focused mailing. Renaming one without the other breaks the link.
    mailings->addDetail(recipients, {QStringLiteral("ID_LIST_SENDING_EMAILS")});
    // The grids must already exist here, so BuildMailingsPageGrids() has to run before this
    // method. Which columns are read-only also decides what a double click does, in the handler
    // further down.
    for (const char* field : {"ID_LIST_SENDING_EMAILS", "DATA_SENDING", "ID_MANAGER_CREATOR", "MANAGER_NAME"})
        Grid_LIST_SENDING_EMAILSDBTableView1->columnByFieldName(QLatin1String(field))->setReadOnly(true);

    // the ribbon of the page
    auto command = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, auto run) {
        return NewPageCommand(name, text, icon, run);
    };
    ToolButton53 = command("ToolButton53", QStringLiteral("  Изменить"), QStyle::SP_FileDialogContentsView,
                           [this] { ToolButton53Click(); });
    ToolButton63 = command("ToolButton63", QStringLiteral("Удалить"), QStyle::SP_TrashIcon, [this] { ToolButton63Click(); });
    ToolButton_start_send = command("ToolButton_start_send", QStringLiteral("  Запустить"), QStyle::SP_MediaPlay,
                                    [this] { ToolButton_start_sendClick(); });
    Button_priview_mail = command("Button_priview_mail", QStringLiteral("Проверить"), QStyle::SP_FileDialogInfoView,
                                  [this] { Button_priview_mailClick(); });
    ToolButton68 = command("ToolButton68", QStringLiteral("  Получатели"), QStyle::SP_DirHomeIcon,
                           [this] { ToolButton68Click(); });
    dxBarButtonMailSave = command("dxBarButtonMailSave", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton,
                                  [this] { MailSaveClick(); });
    // Showing and hiding touch the box alone. ShowMailingRow() keeps filling the memo while it is
    // hidden, so it holds the focused mailing's note when it is shown again.
    dxBarButtonShowPrim = command("dxBarButtonShowPrim", QStringLiteral("Показать примечание"),
                                  QStyle::SP_FileDialogDetailedView, [this] { GroupBox_PRIM->show(); });
    dxBarButtonHidePrim = command("dxBarButtonHidePrim", QStringLiteral("Убрать примечание"),
                                  QStyle::SP_FileDialogListView, [this] { GroupBox_PRIM->hide(); });
    // The action is a local variable, but the window is its parent and owns it. The same object
    // goes into the bar and the pop-up menu, so one handler serves both.
    auto* add = new QAction(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("ToolButton45"));
    add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(add, &QAction::triggered, this, [this] { ToolButton45Click(); });
    auto* dock = new QWidget(ui->cxTabSheetDirectMail);
    dock->setObjectName(QStringLiteral("BarDockMail"));
    dock->setProperty("pageBar", true);
    dock->setFixedHeight(64);
    auto* dockBox = new QHBoxLayout(dock);
    dockBox->setContentsMargins(0, 0, 0, 0);
    // Index 0 puts the bar above the splitter, which BuildMailingsPageGrids() has already added to
    // this layout.
    static_cast<QVBoxLayout*>(ui->cxTabSheetDirectMail->layout())->insertWidget(0, dock);
    AddBar(dock, QStringLiteral("dxBarMail"),
           {add, ToolButton53, ToolButton63, ToolButton_start_send, Button_priview_mail, ToolButton68, dxBarButtonMailSave,
            dxBarButtonShowPrim, dxBarButtonHidePrim},
           true);
    dockBox->addStretch();

    // the recipients' bar
    ToolButton_receiver = command("ToolButton_receiver", QStringLiteral("ПОЛУЧАТЕЛЬ"), QStyle::SP_FileDialogInfoView,
                                  [this] { MailRecipientPersonClick(); });
    ToolButton_receiver_company = command("ToolButton_receiver_company", QStringLiteral("КОНТРАГЕНТ"),
                                          QStyle::SP_DirHomeIcon, [this] { MailRecipientCompanyClick(); });
    ToolButton_delete_receiver = command("ToolButton_delete_receiver", QStringLiteral("УДАЛИТЬ"), QStyle::SP_TrashIcon,
                                         [this] { ToolButton_delete_receiverClick(); });
    dxBarButton267 = command("dxBarButton267", QStringLiteral("ОБНОВИТЬ"), QStyle::SP_BrowserReload,
                             [this] { dxBarButton267Click(); });
    // The lookup works because BuildMailingsPageGrids() created the widget under this window; the
    // pointer is used without a null test.
    auto* recipientsDock = findChild<QWidget*>(QStringLiteral("BarDockMailRecipients"));
    AddBar(recipientsDock, QStringLiteral("dxBarMailRecipients"),
           {ToolButton_receiver, ToolButton_receiver_company, ToolButton_delete_receiver, dxBarButton267}, false);
    static_cast<QHBoxLayout*>(recipientsDock->layout())->addStretch();

    // the mailings grid's pop-up menu
    QTableView* table = Grid_LIST_SENDING_EMAILSDBTableView1->tableWidget();
    // With this policy the table emits customContextMenuRequested instead of handling the event
    // itself. The position comes in widget coordinates, hence the mapping to the screen before the
    // menu is opened.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& pos) { ui->BarPopupMenuMail->popup(table->mapToGlobal(pos)); });
    // The three commands go before the menu's first designed entry. For an empty menu value(0)
    // gives a null pointer, and insertActions() then appends them.
    ui->BarPopupMenuMail->insertActions(ui->BarPopupMenuMail->actions().value(0), {add, ToolButton53, ToolButton63});
    ui->BarPopupMenuMail->insertSeparator(ui->dxBarButton270);

    // the page description: save, keys, reload
    TPageDescription& p = PageOf(TPageId::Mailings);
    // The description is filled in before it is handed to BindPageRoutines(). Save and Add are
    // pointers to member functions, so the page's common routines reach the same code as the
    // buttons.
    p.View = Grid_LIST_SENDING_EMAILSDBTableView1;
    p.SaveButton = dxBarButtonMailSave;
    p.Save = &Tfrm_MainWindow::MailSaveClick;
    p.Add = &Tfrm_MainWindow::ToolButton45Click;
    BindPageRoutines(p);
    // The description is looked up again at each key press; the handler holds no reference to the
    // local p.
    Grid_LIST_SENDING_EMAILSDBTableView1->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
        GridEditKeyDown(PageOf(TPageId::Mailings), key);
    };
    // A read-only cell, such as MANAGER_NAME, or a click with no column opens the mailing for
    // editing. A column that is not read-only returns early with handled untouched.
    Grid_LIST_SENDING_EMAILSDBTableView1->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column,
                                                                  bool& handled) {
        // the editable cells keep their own double click
        if (column && !column->readOnly())
            return;
        handled = true;
        ToolButton53Click();
    };
    // The clicked column chooses the card: COMPANY_NAME opens the counterparty and
    // CONTACT_MAN_NAME the person. Other columns leave handled as it was. No read-only test is
    // needed, as the whole grid is read-only.
    dxDBGrid5DBTableView1->OnCellDblClick = [this](grid::TableView*, int, grid::Column* column, bool& handled) {
        if (!column)
            return;
        if (column->fieldName().compare(QLatin1String("COMPANY_NAME"), Qt::CaseInsensitive) == 0) {
            handled = true;
            MailRecipientCompanyClick();
        } else if (column->fieldName().compare(QLatin1String("CONTACT_MAN_NAME"), Qt::CaseInsensitive) == 0) {
            handled = true;
            MailRecipientPersonClick();
        }
    };

    // the note and the check box follow the focused rows; typing in the note edits the mailing
    connect(mailings, &ado::DataSet::currentRowChanged, this, [this] { ShowMailingRow(); });
    connect(mailings, &ado::DataSet::opened, this, [this] { ShowMailingRow(); });
    // Closing counts too: the row is gone then, so ShowMailingRow() empties the note, makes it
    // read-only and turns the check box off. Without this the old mailing's note would stay on
    // screen.
    connect(mailings, &ado::DataSet::closed, this, [this] { ShowMailingRow(); });
    connect(recipients, &ado::DataSet::currentRowChanged, this, [this] { ShowMailingRow(); });
    connect(recipients, &ado::DataSet::opened, this, [this] { ShowMailingRow(); });
    connect(recipients, &ado::DataSet::closed, this, [this] { ShowMailingRow(); });
    // textChanged also fires when the program sets the text. The "loading" property, set around
    // setPlainText() in ShowMailingRow(), tells the two apart; without it, moving to another row
    // would put that row into edit mode.
    connect(Memo_PRIM_SENDING, &QPlainTextEdit::textChanged, this, [this] {
        ado::DataSet* list = ADOQuery_SELECT_LIST_SENDING_MAILS;
        if (Memo_PRIM_SENDING->property("loading").toBool() || !list->active() || list->isEmpty())
            return;
        try {
            // The row is put into edit mode before the field is set. This runs at each change of
            // the text, and the handler itself posts nothing; storing is the page's save command,
            // MailSaveClick().
            list->edit();
            list->fieldByName(QStringLiteral("PRIM_SENDING")).setValue(Memo_PRIM_SENDING->toPlainText());
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
    });
    // The signal is clicked and not toggled on purpose of the data flow: setChecked() in
    // ShowMailingRow() emits toggled but not clicked, so showing a row does not write to the
    // database.
    connect(CheckBox_using_fio, &QCheckBox::clicked, this, [this](bool on) {
        ado::DataSet* list = ADOQuery_SELECT_LIST_DETAILS_SENDING;
        const int detail = currentInt(list, "ID_LIST_DETAIL_SENDING_EMAILS");
        // The click has already flipped the box by now, so with no recipient ShowMailingRow() is
        // called to set it back.
        if (!detail) {
            ShowMailingRow();
            return;
        }
        try {
            ado::Command set(DataModule1->ADOConnection1);
            set.setCommandText(QStringLiteral("UPDATE LIST_DETAIL_SENDING_EMAILS SET USING_FIO = :USING_FIO "
                                              "WHERE ID_LIST_DETAIL_SENDING_EMAILS = :ID_LIST_DETAIL_SENDING_EMAILS"));
            // The flag is stored as the text True or False, the form isTrue() reads back when the
            // row is shown.
            set.paramByName(QStringLiteral("USING_FIO")).setValue(on ? QStringLiteral("True") : QStringLiteral("False"));
            set.paramByName(QStringLiteral("ID_LIST_DETAIL_SENDING_EMAILS")).setValue(detail);
            set.execute();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
        }
        // Runs after a failed update as well. The reload brings back the stored value, and the
        // recipients' signals then set the box to it, so the mark does not keep a state that was
        // not saved.
        dxBarButton267Click();
    });
    // No signal has arrived yet, so the controls are put into their state for the current data
    // sets, by the same rules as later.
    ShowMailingRow();
}

// Copies the focused rows into the note and the check box. It is connected to the row change, open
// and close signals of both lists, so it must cope with either one being closed or empty, and it
// must not write anything back.
void Tfrm_MainWindow::ShowMailingRow()
{
    ado::DataSet* mailings = ADOQuery_SELECT_LIST_SENDING_MAILS;
    const bool mailing = mailings->active() && !mailings->isEmpty();
    // Without a row the value is null and its text empty, which clears the note.
    const QString note = currentValue(mailings, "PRIM_SENDING").toString();
    // The memo is also the source of edits, so a signal may arrive while its text already equals
    // the field. Skipping the assignment then keeps the cursor and the undo history, which
    // setPlainText() would reset.
    if (Memo_PRIM_SENDING->toPlainText() != note) {
        Memo_PRIM_SENDING->setProperty("loading", true);
        Memo_PRIM_SENDING->setPlainText(note);
        Memo_PRIM_SENDING->setProperty("loading", false);
    }
    Memo_PRIM_SENDING->setReadOnly(!mailing);
    ado::DataSet* recipients = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    const bool recipient = recipients->active() && !recipients->isEmpty();
    CheckBox_using_fio->setEnabled(recipient);
    // With no recipient the box is both disabled and unchecked, so it does not keep the mark of
    // the row shown before. A null flag also shows as unchecked.
    CheckBox_using_fio->setChecked(recipient && isTrue(currentValue(recipients, "USING_FIO")));
}

// --- mail ---

bool Tfrm_MainWindow::ConnectOutlook()
{
    // An empty reason after the try block means the settings were read; otherwise it holds the
    // error text for the message below.
    QString reason;
    mail::MailSettings settings;
    try {
        settings = mail::MailSettings::load();
    } catch (const std::exception& e) {
        reason = ExceptionText(e);
    }
    // The left side is tested first, so settings that failed to load are not passed on to ready().
    // That call gets the address of reason and may put its own explanation there.
    const bool ready = reason.isEmpty() && mail::MailService::ready(settings, &reason);
    // The result is kept on the connection window, both true and false, so a later failure also
    // clears an earlier success.
    if (frm_ConectWindow)
        frm_ConectWindow->OutlookConnected = ready;
    // The user is told here, which is why the callers simply return when they get false.
    if (!ready)
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось подключиться к [почтовой службе] на Вашем компьютере. ")
                                      + reason);
    return ready;
}

// Checks that the stored message can be read and then hands its id to the message window. Failures
// are shown to the user and not passed on, so the caller gets no result.
void Tfrm_MainWindow::OpenOutlookMessage(const QString& EntryId)
{
    // read first: a message the store no longer has is said here, no window opens
    try {
        // The returned item is dropped; the call is made for the exception it raises. Loading the
        // settings is inside the try block too, so a failure there ends in the same message.
        mail::MailStore(mail::MailSettings::load().storeRoot).item(EntryId);
    } catch (const mail::Error& e) {
        // mail::Error has its own handler, placed before the general one, because its text comes
        // from message() and not from ExceptionText().
        DataModule1->ShowPlainMessage(
            QStringLiteral("Невозможно открыть письмо, вероятно сообщение не найдено в базе данных Вашего почтового "
                           "клиента. ")
            + e.message());
        return;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(
            QStringLiteral("Невозможно открыть письмо, вероятно сообщение не найдено в базе данных Вашего почтового "
                           "клиента. ")
            + ExceptionText(e));
        return;
    }
    // The viewer is a hook that may be unset, so it is tested before the call and the user gets a
    // message instead.
    if (NeighbourServices().ShowStoredMessage)
        NeighbourServices().ShowStoredMessage(EntryId);
    else
        DataModule1->ShowPlainMessage(QStringLiteral("Просмотр писем недоступен в этой сборке программы."));
}

// --- the mailings list ---

void Tfrm_MainWindow::Button_list_sending_emailsClick()
{
    // Runs before the connection test, so the date boxes are handled even when the list cannot be
    // opened.
    PreparePeriod(ui->DateEdit_SENDING_MAILS1, ui->DateEdit_SENDING_MAILS2);
    if (!connected())
        return;
    ado::Query* list = ADOQuery_SELECT_LIST_SENDING_MAILS;
    try {
        // The query is closed before its text is replaced, and the parameters are set after the
        // whole text is in place, since they are found by the names in it. SqlMailings is followed
        // by a WHERE line, so it must not end in a clause of its own after FROM and its joins.
        list->close();
        list->SQL().clear();
        list->SQL().add(SqlMailings);
        list->SQL().add(QStringLiteral("WHERE DATA_SENDING BETWEEN :DAT1 AND :DAT2 "));
        list->SQL().add(QStringLiteral("ORDER BY DATA_SENDING, ID_LIST_SENDING_EMAILS"));
        // whole days: a mailing at any time of the last day is in the period
        list->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->DateEdit_SENDING_MAILS1->date(), QTime(0, 0)));
        // BETWEEN includes both ends. For a period from the 1st to the 3rd the range runs from the
        // 1st at 00:00:00.000 to the 3rd at 23:59:59.999; with a plain date as the upper end, a
        // mailing at 14:30 on the 3rd would be left out.
        list->paramByName(QStringLiteral("DAT2"))
            .setValue(QDateTime(ui->DateEdit_SENDING_MAILS2->date(), QTime(23, 59, 59, 999)));
        list->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка рассылок: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ToolButton45Click()
{
    // The check comes first, so the editor does not open when mail cannot be used.
    // ConnectOutlook() has already told the user why.
    if (!ConnectOutlook())
        return;
    // a new mailing, dated today
    ShowWindow(QStringLiteral("Tfrm_AddListSendingEmails"), false, QStringLiteral("Ошибка вызова окна "),
               [this](TModalWindow& w) { w.Set("Date", Today()).Set("Mode", 1); });
}

void Tfrm_MainWindow::ToolButton53Click()
{
    ado::DataSet* list = ADOQuery_SELECT_LIST_SENDING_MAILS;
    // The selection is tested before the mail check, so a user with no row focused hears about
    // that first.
    if (!currentInt(list, "ID_LIST_SENDING_EMAILS")) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ не выбрана рассылка, установите курсор на запись в списке e-mail рассылок и повторите операцию."));
        return;
    }
    if (!ConnectOutlook())
        return;
    ShowWindow(QStringLiteral("Tfrm_AddListSendingEmails"), false, QStringLiteral("Ошибка вызова окна "),
               [list](TModalWindow& w) {
        // Mode 2 is the edit of an existing mailing, where ToolButton45Click() passes 1 for a new
        // one. The window is the same, so the present values and the key have to be handed over
        // from the focused row.
        w.Set("Mode", 2);
        // The time of day is dropped: a mailing dated the 3rd at 14:30 reaches the window as the
        // 3rd.
        w.Set("Date", list->fieldByName(QStringLiteral("DATA_SENDING")).asDateTime().date());
        w.Component<QLineEdit>(QStringLiteral("TextEdit_name"))
            ->setText(list->fieldByName(QStringLiteral("NAME_SENDING")).asString());
        w.Component<QPlainTextEdit>(QStringLiteral("Memo_prim"))
            ->setPlainText(list->fieldByName(QStringLiteral("PRIM_SENDING")).asString());
        w.Set("MailingId", list->fieldByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).asInteger());
        // The window's button carries the name ToolButton45, as this page's add action does; it
        // gets the caption for changing instead of adding.
        w.Component<QPushButton>(QStringLiteral("ToolButton45"))->setText(QStringLiteral("Изменить"));
    });
}

void Tfrm_MainWindow::ToolButton63Click()
{
    ado::DataSet* list = ADOQuery_SELECT_LIST_SENDING_MAILS;
    // The key is read once, before the question is asked, and the same value goes into the DELETE,
    // so the row deleted is the one that was focused when the command started.
    const int id = currentInt(list, "ID_LIST_SENDING_EMAILS");
    if (!id) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ не выбрана рассылка, установите курсор на запись в списке e-mail рассылок и повторите операцию."));
        return;
    }
    // only the mailing's author (when one is recorded) deletes it; the server checks it again
    const int me = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int author = currentInt(list, "ID_MANAGER_CREATOR");
    if (author && author != me) {
        DataModule1->ShowPlainMessage(QStringLiteral("Удалить рассылку может только её автор."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить рассылку?")))
        return;
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(
            QStringLiteral(" DELETE  from LIST_SENDING_EMAILS WHERE ID_LIST_SENDING_EMAILS =:ID_LIST_SENDING_EMAILS"));
        remove.paramByName(QStringLiteral("ID_LIST_SENDING_EMAILS")).setValue(id);
        remove.execute();
    } catch (const std::exception& e) {
        // There is no return here: the list is reopened after a failed delete too, so the grid
        // shows what the database holds.
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка удаления рассылки: ") + ExceptionText(e));
    }
    try {
        // Reopening uses the SQL and the DAT1 and DAT2 values already in the query, so the period
        // on screen stays the one last loaded, even if the date boxes have changed since.
        list->close();
        list->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка рассылок: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::ToolButton68Click()
{
    // The id is copied into the lambda by value, so the window gets the mailing chosen here. No
    // mail check is made, as picking recipients sends nothing.
    const int id = currentInt(ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_LIST_SENDING_EMAILS");
    if (!id) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ не выбрана рассылка, установите курсор на запись в списке e-mail рассылок и повторите операцию."));
        return;
    }
    ShowWindow(QStringLiteral("Tfrm_AddDetailSendingEmails"), false, QStringLiteral("Ошибка вызова окна "),
               [id](TModalWindow& w) { w.Set("MailingId", id); });
}

// Serves both the save button and the Save entry of the page description, so both ways of saving
// go through PageSave().
void Tfrm_MainWindow::MailSaveClick() { PageSave(PageOf(TPageId::Mailings)); }

// --- the recipients ---

void Tfrm_MainWindow::dxBarButton267Click()
{
    // The recipient's key is given so that the same row can be found again after the reload. The
    // check box handler relies on this: otherwise a click on the flag could leave the user on
    // another recipient.
    ReopenKeepingRow(ADOQuery_SELECT_LIST_DETAILS_SENDING, QStringLiteral("ID_LIST_DETAIL_SENDING_EMAILS"));
}

void Tfrm_MainWindow::ReloadMailingRecipients() { dxBarButton267Click(); }

void Tfrm_MainWindow::MailRecipientPersonClick()
{
    ado::DataSet* list = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    // A recipient without a counterparty row gives 0 here, and the right is then asked for company
    // 0.
    const int company = currentInt(list, "ID_COMPANY");
    // opening a person needs the read right on its counterparty, not the edit right
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    // The right is tested before the card opens, so a refused user sees the message and no part of
    // the card.
    if (!DataModule1->CanReadRecord(1, user, group, company, company)) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("У Вас недостаточно прав доступа для просмотра карточки данного контрагента"));
        return;
    }
    OpenContactPersonCard(currentInt(list, "ID_CONTACT_MAN"), company, false);
}

void Tfrm_MainWindow::MailRecipientCompanyClick()
{
    ado::DataSet* list = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст или позиция не выбрана."));
        return;
    }
    // The data source is passed instead of an id, so the list must be open and on a row, which the
    // test above ensures.
    OpenCompanyCard(DataSource_SELECT_LIST_DETAILS_SENDING);
}

void Tfrm_MainWindow::ToolButton_delete_receiverClick()
{
    ado::DataSet* list = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    const int detail = currentInt(list, "ID_LIST_DETAIL_SENDING_EMAILS");
    if (!detail) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    const int me = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    // The author is read from the focused mailing in the upper list, not from the recipient row.
    // This depends on the two lists staying linked, as addDetail() sets them up.
    const int author = currentInt(ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_MANAGER_CREATOR");
    if (author && author != me) {
        DataModule1->ShowPlainMessage(QStringLiteral("Удалить адресата из рассылки может только автор рассылки."));
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить адресат из списка рассылки?")))
        return;
    // The delete goes by the key of the recipient row, so the mailing and its other recipients
    // stay. An address listed twice loses one entry, the focused one.
    try {
        ado::Command remove(DataModule1->ADOConnection1);
        remove.setCommandText(QStringLiteral(" DELETE  from LIST_DETAIL_SENDING_EMAILS WHERE "
                                             "ID_LIST_DETAIL_SENDING_EMAILS =:ID_LIST_DETAIL_SENDING_EMAILS"));
        remove.paramByName(QStringLiteral("ID_LIST_DETAIL_SENDING_EMAILS")).setValue(detail);
        remove.execute();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка удаления адресата: ") + ExceptionText(e));
    }
    try {
        // Runs whether or not the delete succeeded. This is a plain close and open, not
        // ReopenKeepingRow(), since after a successful delete the row to return to is gone.
        list->close();
        list->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка получателей: ") + ExceptionText(e));
    }
}

// --- send and preview ---

void Tfrm_MainWindow::ToolButton_start_sendClick()
{
    // The tests run in order: a mailing is chosen, mail can be used, a sender is installed. The
    // first that fails shows its own message and ends the command before anything is sent.
    const int id = currentInt(ADOQuery_SELECT_LIST_SENDING_MAILS, "ID_LIST_SENDING_EMAILS");
    if (!id) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ не выбрана рассылка, установите курсор на запись в списке e-mail рассылок и повторите операцию."));
        return;
    }
    if (!ConnectOutlook())
        return;
    if (!NeighbourServices().SendMailing) {
        DataModule1->ShowPlainMessage(QStringLiteral("Отправка рассылок недоступна в этой сборке программы."));
        return;
    }
    // The per-recipient USING_FIO flag is already in the database, so the id and the subject
    // option are all that is passed. The option is read here because it is not stored with the
    // mailing.
    NeighbourServices().SendMailing(id, CheckBox_tema_fio->isChecked());
    // the "Отправлено" column shows the new states
    try {
        // The sender works from the mailing's id and not through this data set, so the rows on
        // screen are read again after it returns.
        ADOQuery_SELECT_LIST_DETAILS_SENDING->close();
        ADOQuery_SELECT_LIST_DETAILS_SENDING->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка открытия списка получателей: ") + ExceptionText(e));
    }
}

void Tfrm_MainWindow::Button_priview_mailClick()
{
    // A preview needs a recipient and not just a mailing, because it is made for one row.
    // ConnectOutlook() is not called, so it can be used before mail is set up.
    ado::DataSet* list = ADOQuery_SELECT_LIST_DETAILS_SENDING;
    if (!list->active() || list->isEmpty()) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    if (!NeighbourServices().PreviewMailing) {
        DataModule1->ShowPlainMessage(QStringLiteral("Просмотр рассылок недоступен в этой сборке программы."));
        return;
    }
    // Both keys come from the same recipient row, so the mailing and the recipient passed on
    // belong together.
    NeighbourServices().PreviewMailing(currentInt(list, "ID_LIST_SENDING_EMAILS"),
                                       currentInt(list, "ID_LIST_DETAIL_SENDING_EMAILS"));
}
