/*
 * Edits SIP accounts in a grid and the current user's softphone settings on the other pages, with
 * one Save button for both. The accounts live in ADOQuery_SELECT_SIP_CHANEL and open only when
 * AccountsAllowed() agrees; the settings are one row of ADOQuery_SELECT, copied to the editors by
 * ShowSettings and back by WriteSettings. The enabled state of btnSave serves as the mark of
 * unsaved work and is what done() looks at. Typed passwords take their own path: WritePasswords
 * sends them at once, without waiting for Save. The m_loading flag keeps programmatic filling from
 * counting as an edit.
 */
#include "Tfrm_ListSipChanel.h"
#include "ErrorText.h"
#include "MessageSeam.h"
#include "SipCodecs.h"
#include "SipDevices.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ListSipChanel.h"
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>

Tfrm_ListSipChanel* frm_ListSipChanel = nullptr;

namespace {

const QString SaveFailed = QStringLiteral("Ошибка  сохранения: ");   // two blanks
const QString PasswordMask = QStringLiteral("********");

// Without the connection window the id is 0, which is then used both to create and to read the
// settings row.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// The active() test comes first, so state() is asked only of an open dataset.
bool editing(const ado::DataSet* d)
{
    return d->active() && (d->state() == ado::DataSetState::Edit || d->state() == ado::DataSetState::Insert);
}

// Texts come out in display order, which for the active codecs is the order that gets stored.
QStringList itemTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

Tfrm_ListSipChanel::Tfrm_ListSipChanel(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ListSipChanel>()), Codecs(sip::SipCodecs::names())
{
    ui->setupUi(this);
    // the account dialog re-reads this window through the global
    if (!frm_ListSipChanel)
        frm_ListSipChanel = this;
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;

    ADOQuery_SELECT_SIP_CHANEL = new ado::Query(connection, this);
    ADOQuery_SELECT_SIP_CHANEL->setObjectName(QStringLiteral("ADOQuery_SELECT_SIP_CHANEL"));
    // the passwords stay on the server: the grid learns only whether one is stored
    ADOQuery_SELECT_SIP_CHANEL->setSql(QStringLiteral(
        "SELECT c.ID_LIST_SIP_CHANEL, c.NAME_SIP_CHANEL, c.SIP_DOMAIN, c.OUTBOUNT_PROXY, c.SIP_USERNAME, c.SIP_LOGIN, "
        "c.INSIDE_NUMBER, NULL::text AS SIP_PASSWORD_TYPED, coalesce(s.SIP_PASSWORD_SET, false) AS SIP_PASSWORD_SET, "
        "c.COUNT_LINE, c.LISTEN_PORT, c.SIP_EXPIRE "
        "FROM LIST_SIP_CHANEL c LEFT JOIN SIP_CHANEL_SECRETS_SET() s ON s.ID_LIST_SIP_CHANEL = c.ID_LIST_SIP_CHANEL "
        "ORDER BY c.ID_LIST_SIP_CHANEL"));
    // The select joins a function's result, so the table and key for updates are named explicitly.
    // The two password columns are computed in the select and are not columns read from this
    // table.
    ADOQuery_SELECT_SIP_CHANEL->setUpdateTable(QStringLiteral("LIST_SIP_CHANEL"));
    ADOQuery_SELECT_SIP_CHANEL->setKeyFields({QStringLiteral("ID_LIST_SIP_CHANEL")});

    ADOQuery_SELECT = new ado::Query(connection, this);
    ADOQuery_SELECT->setObjectName(QStringLiteral("ADOQuery_SELECT"));
    // The condition on the right-hand table drops managers without a settings row, despite the
    // outer join. The result is therefore empty until such a row exists, which is why FormShow
    // creates it before opening this query.
    ADOQuery_SELECT->setSql(QStringLiteral(
        "SELECT LIST_SIP_PHONE_CONFIG.* FROM MANAGERS LEFT JOIN LIST_SIP_PHONE_CONFIG "
        "ON MANAGERS.ID_MANAGER = LIST_SIP_PHONE_CONFIG.ID_SIP_MANAGER "
        "WHERE LIST_SIP_PHONE_CONFIG.ID_SIP_MANAGER = :ID_SIP_MANAGER"));
    ADOQuery_SELECT->setUpdateTable(QStringLiteral("LIST_SIP_PHONE_CONFIG"));
    ADOQuery_SELECT->setKeyFields({QStringLiteral("ID_SIP_PHONE_CONFIG")});
    // the codec order as the active list shows it
    ADOQuery_SELECT->BeforePost = [this](ado::DataSet& d) {
        d.fieldByName(QStringLiteral("SIP_AUDIO_CODECS"))
            .setValue(JoinWithDelimiter(itemTexts(ui->listActiveCodecs), QLatin1Char('|')));
    };

    ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG = new ado::StoredProc(connection, this);
    ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG->setObjectName(QStringLiteral("ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG"));
    ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG->setProcedureName(QStringLiteral("INSERT_INITIAL_SIP_PHONE_CONFIG"));

    ADOQueryLogLevels = new ado::Query(connection, this);
    ADOQueryLogLevels->setObjectName(QStringLiteral("ADOQueryLogLevels"));
    ADOQueryLogLevels->setReadOnly(true);
    // The levels have gaps between their numbers, so the combo box keeps the id as item data and
    // never treats a position as a level.
    ADOQueryLogLevels->setSql(QStringLiteral(
        "SELECT id, name FROM (VALUES (-1, 'Не вести лог'), (2, 'Критические ошибки'), (3, 'Ошибки'), "
        "(4, 'Предупреждения'), (6, 'Информация'), (10, 'Отладка')) AS levels(id, name) ORDER BY id"));

    // ---- the accounts grid ----
    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    gridAccounts = cxGrid1->addView<grid::TableView>(QStringLiteral("gridAccounts"));
    struct ColumnDef {
        const char* Name;
        const char* Field;
        const char* Caption;
        int Width;
    };
    // The first text of each entry is the name by which columnByName finds the column below, so a
    // change there must be made in both places. Captions are Cyrillic and go through fromUtf8;
    // names and fields are plain ASCII.
    for (const ColumnDef& c : {ColumnDef{"gridAccountsID", "ID_LIST_SIP_CHANEL", "ID", 45},
                               ColumnDef{"gridAccountsNAME", "NAME_SIP_CHANEL", "Наименование", 150},
                               ColumnDef{"gridAccountsDOMAIN", "SIP_DOMAIN", "Домен", 140},
                               ColumnDef{"gridAccountsPROXY", "OUTBOUNT_PROXY", "Прокси-сервер", 120},
                               ColumnDef{"gridAccountsUSERNAME", "SIP_USERNAME", "SIP-номер", 90},
                               ColumnDef{"gridAccountsLOGIN", "SIP_LOGIN", "Логин", 90},
                               ColumnDef{"gridAccountsINSIDE", "INSIDE_NUMBER", "Внутренний номер", 110},
                               ColumnDef{"gridAccountsPASSWORD", "SIP_PASSWORD_TYPED", "Пароль", 80},
                               ColumnDef{"gridAccountsCOUNT_LINE", "COUNT_LINE", "Макс.линий", 75},
                               ColumnDef{"gridAccountsPORT", "LISTEN_PORT", "Порт", 60}}) {
        grid::Column* column = gridAccounts->addColumn(QLatin1String(c.Name));
        column->setFieldName(QLatin1String(c.Field));
        column->setCaption(QString::fromUtf8(c.Caption));
        column->setWidth(c.Width);
    }
    gridAccounts->columnByName(QStringLiteral("gridAccountsID"))->setReadOnly(true);
    gridAccounts->columnByName(QStringLiteral("gridAccountsPROXY"))->setVisible(false);
    grid::Column* domain = gridAccounts->columnByName(QStringLiteral("gridAccountsDOMAIN"));
    domain->setFooterSummary(grid::SummaryKind::Count);
    domain->setFooterFormat(QStringLiteral("Всего: %1"));
    // the rows, a domain typed or not
    domain->OnGetSummaryText = [this](grid::Column*, const QVariant&, QString& text) {
        text = QString::number(ADOQuery_SELECT_SIP_CHANEL->active() ? ADOQuery_SELECT_SIP_CHANEL->recordCount() : 0);
    };
    gridAccounts->setFooter(true);
    grid::Column* password = gridAccounts->columnByName(QStringLiteral("gridAccountsPASSWORD"));
    // a fixed mask for a stored password, never its length or its text
    password->OnGetDisplayText = [this](grid::Column*, int record, QString& text) {
        const int set = ADOQuery_SELECT_SIP_CHANEL->fieldIndex(QStringLiteral("SIP_PASSWORD_SET"));
        text = set >= 0 && ADOQuery_SELECT_SIP_CHANEL->value(record, set).toBool() ? PasswordMask : QString();
    };
    // An exported cell gets an empty value, so neither the typed text nor the mask leaves through
    // an export.
    password->OnExportValue = [](grid::Column*, int) { return QVariant(); };
    gridAccounts->setEditing(true);
    gridAccounts->setDataSource(new ado::DataSource(ADOQuery_SELECT_SIP_CHANEL, this));
    // a typed value waits in the row until "Сохранить", Enter or the window's close
    gridAccounts->OnEditValuePosting = [](grid::TableView*, grid::Column*, bool& post) { post = false; };
    gridAccounts->setOwnEditErrorHandler(
        [](const QString& message) { DataModule1->ShowInfoMessage(SaveFailed + message); });
    // The zero timer postpones the work to the next pass of the event loop, when the editor exists
    // and can be fetched. Clearing it there keeps the mask or an earlier text from being taken as
    // a typed password.
    gridAccounts->OnEditing = [this, password](grid::TableView* view, grid::Column* column, bool&) {
        if (column != password)
            return;
        QTimer::singleShot(0, this, [view] {
            if (auto* editor = qobject_cast<QLineEdit*>(view->activeEditor())) {
                editor->setEchoMode(QLineEdit::Password);
                editor->clear();
            }
        });
    };
    // This path bypasses the waiting row: leaving the value until Save would keep the readable
    // password in the client's copy.
    gridAccounts->OnEditValueChanged = [this, password](grid::TableView*, grid::Column* column) {
        if (column == password)
            WritePasswords();
    };
    gridAccounts->OnEditKeyDown = [this](grid::TableView* view, grid::Column*, int key) {
        // Saving is deferred so that the grid finishes handling the key before its editor is
        // posted and the row written. postEditor() is called explicitly because automatic posting
        // is refused above.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, [this, view] {
                view->postEditor();
                btnSaveClick();
            });
    };
    gridAccounts->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
        // Marking the double click as handled leaves the account dialog as its sole effect.
        handled = true;
        btnExpandClick();
    };
    gridAccounts->tableWidget()->installEventFilter(this);
    // These hooks keep the Save button in step with the datasets. The settings query has no
    // AfterEdit hook, because SettingsEdited enables the button itself.
    ADOQuery_SELECT_SIP_CHANEL->AfterEdit = [this](ado::DataSet&) { ui->btnSave->setEnabled(true); };
    ADOQuery_SELECT_SIP_CHANEL->AfterPost = [this](ado::DataSet&) { ui->btnSave->setEnabled(false); };
    ADOQuery_SELECT->AfterPost = [this](ado::DataSet&) { ui->btnSave->setEnabled(false); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu item presses its button instead of calling the slot, so the button's disabled
    // state also blocks the menu. That state is copied just before the menu appears, since it
    // changes while the window is open.
    for (QPushButton* button : {ui->btnAdd, ui->btnSave, ui->btnRefresh, ui->btnDelete}) {
        QAction* item = PopupMenu1->addAction(button->text());
        item->setObjectName(button->objectName() + QStringLiteral("Item"));
        connect(item, &QAction::triggered, button, &QPushButton::click);
        connect(PopupMenu1, &QMenu::aboutToShow, item, [item, button] { item->setEnabled(button->isEnabled()); });
    }
    QTableView* table = gridAccounts->tableWidget();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates; mapping from the table
    // itself would shift the menu by the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint& at) { PopupMenu1->popup(table->viewport()->mapToGlobal(at)); });

    connect(ui->btnAdd, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btnAddClick);
    connect(ui->btnExpand, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btnExpandClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btnSaveClick);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btnRefreshClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btnDeleteClick);

    // ---- the codecs ----
    connect(ui->btn_right, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btn_rightClick);
    connect(ui->btn_left, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btn_leftClick);
    connect(ui->btn_up, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btn_upClick);
    connect(ui->btn_down, &QPushButton::clicked, this, &Tfrm_ListSipChanel::btn_downClick);
    // The double-clicked codec is moved through the selection, by the same slots the buttons use:
    // active entries go right, inactive ones left.
    connect(ui->listActiveCodecs, &QListWidget::itemDoubleClicked, this, &Tfrm_ListSipChanel::btn_rightClick);
    connect(ui->listInActiveCodecs, &QListWidget::itemDoubleClicked, this, &Tfrm_ListSipChanel::btn_leftClick);
    ui->listActiveCodecs->installEventFilter(this);
    ui->listInActiveCodecs->installEventFilter(this);

    // ---- the other editors of the settings row ----
    for (QComboBox* box : {ui->cbAudioDevices, ui->cbCaptureDevices, ui->cxDBLookupComboBoxLogLevel})
        connect(box, &QComboBox::currentTextChanged, this, &Tfrm_ListSipChanel::SettingsEdited);
    for (QLineEdit* edit : {ui->cxDBButtonEditRecordFolder, ui->cxDBButtonEditMOHFolder, ui->cxDBButtonEditLogFolder})
        connect(edit, &QLineEdit::textChanged, this, &Tfrm_ListSipChanel::SettingsEdited);
    for (QCheckBox* check : {ui->cxDBCheckBoxMOH, ui->cxDBCheckBoxVAD, ui->cxDBCheckBoxLogForm})
        connect(check, &QCheckBox::toggled, this, &Tfrm_ListSipChanel::SettingsEdited);
    connect(ui->btnRecordFolder, &QToolButton::clicked, this, &Tfrm_ListSipChanel::btnRecordFolderClick);
    connect(ui->btnMOHFolder, &QToolButton::clicked, this, &Tfrm_ListSipChanel::btnMOHFolderClick);
    connect(ui->btnLogFolder, &QToolButton::clicked, this, &Tfrm_ListSipChanel::btnLogFolderClick);
}

Tfrm_ListSipChanel::~Tfrm_ListSipChanel()
{
    // The global is cleared only if it still points here, so destroying a second instance leaves
    // the first one reachable.
    if (frm_ListSipChanel == this)
        frm_ListSipChanel = nullptr;
}

void Tfrm_ListSipChanel::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Loading happens on the first showing only, so hiding and showing again keeps unsaved edits.
    // The flag is set before FormShow, so a failed load is reported once and not repeated on the
    // next showing.
    if (!m_shown) {
        m_shown = true;
        try {
            FormShow();
        } catch (const std::exception& e) {
            DataModule1->ShowPlainMessage(ExceptionText(e));
        }
    }
}

bool Tfrm_ListSipChanel::AccountsAllowed() const
{
    // OpenedFromPhone has to be set before the window is shown: a window opened from the phone
    // hides the accounts even from an administrator. The slots that change accounts ask this
    // again, because a key or menu can reach them too.
    return !OpenedFromPhone && DataModule1 && DataModule1->GeneralRights.UseAdminVoip;
}

void Tfrm_ListSipChanel::FormShow()
{
    // the accounts are an administrator's; everyone else keeps only his own settings
    if (!AccountsAllowed())
        HideSipAccounts();
    ADOQueryLogLevels->close();
    ADOQueryLogLevels->open();
    // Clearing and filling the combo box changes its current text, which would otherwise reach
    // SettingsEdited.
    m_loading = true;
    ui->cxDBLookupComboBoxLogLevel->clear();
    const int id = ADOQueryLogLevels->fieldIndex(QStringLiteral("id"));
    const int name = ADOQueryLogLevels->fieldIndex(QStringLiteral("name"));
    ADOQueryLogLevels->forEachRow([&](int row) {
        ui->cxDBLookupComboBoxLogLevel->addItem(ADOQueryLogLevels->value(row, name).toString(),
                                                ADOQueryLogLevels->value(row, id));
    });
    m_loading = false;
    if (AccountsAllowed())
        OpenAccounts();
    // the user's row, made when missing
    ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG->paramByName(QStringLiteral("ID_MANAGER")).setValue(currentUserId());
    // The procedure must run before OpenSettings, or a new user would get an empty result with
    // nothing to edit.
    ADO_SP_INSERT_INITIAL_SIP_PHONE_CONFIG->execProc();
    OpenSettings();
    // The device lists are filled before the stored values are shown, because filling clears the
    // combo boxes and would wipe the stored names.
    FillDevices();
    ShowSettings();
    ui->btnSave->setEnabled(false);
}

void Tfrm_ListSipChanel::HideSipAccounts()
{
    const int index = ui->cxPageControl1->indexOf(ui->cxTabSheetAccounts);
    // indexOf gives -1 once the page is gone, so a second call does no harm. removeTab does not
    // delete the page, and the grid on it stays valid for the rest of the code.
    if (index >= 0)
        ui->cxPageControl1->removeTab(index);
    ui->cxPageControl1->setCurrentWidget(ui->cxTabSheetSound);
}

void Tfrm_ListSipChanel::OpenAccounts()
{
    // Pending edits or a half-made new row are cancelled, not posted, so callers that want to keep
    // them must post first. btnAddClick does so before it reopens the list.
    if (ADOQuery_SELECT_SIP_CHANEL->active() && ADOQuery_SELECT_SIP_CHANEL->state() != ado::DataSetState::Browse)
        ADOQuery_SELECT_SIP_CHANEL->cancel();
    ADOQuery_SELECT_SIP_CHANEL->close();
    ADOQuery_SELECT_SIP_CHANEL->open();
}

void Tfrm_ListSipChanel::OpenSettings()
{
    // Unsaved changes of the settings row are dropped here too. The editors keep their old texts
    // until ShowSettings is called, so callers follow this with it.
    if (ADOQuery_SELECT->active() && ADOQuery_SELECT->state() != ado::DataSetState::Browse)
        ADOQuery_SELECT->cancel();
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->paramByName(QStringLiteral("ID_SIP_MANAGER")).setValue(currentUserId());
    ADOQuery_SELECT->open();
}

void Tfrm_ListSipChanel::SplitCodecs(const QStringList& Table, const QString& Stored, QStringList& Active,
                                     QStringList& Disabled)
{
    // Splits the codec table into active names, in stored order, and disabled ones, in table
    // order. Empty pieces, unknown names and repeats are skipped. With a table of A, B, C and a
    // stored "C||X|C|A", Active becomes C, A and Disabled becomes B. An empty stored text leaves
    // each name disabled.
    Active.clear();
    Disabled.clear();
    for (const QString& piece : Stored.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (Table.contains(piece) && !Active.contains(piece))
            Active << piece;
    for (const QString& name : Table)
        if (!Active.contains(name))
            Disabled << name;
}

QString Tfrm_ListSipChanel::JoinWithDelimiter(const QStringList& Items, QChar Delimiter)
{
    QString out;
    for (int i = 0; i < Items.size(); ++i) {
        if (i > 0)
            out += Delimiter;
        const QString& item = Items.at(i);
        // Items that are empty or hold the delimiter, a quote or a line break are wrapped in
        // quotes, with inner quotes doubled. Items a, b|c and d"e become a|"b|c"|"d""e".
        // SplitCodecs does not undo this, so codec names need to be free of these characters to
        // come back unchanged.
        if (item.isEmpty() || item.contains(Delimiter) || item.contains(QLatin1Char('"'))
            || item.contains(QLatin1Char('\n')) || item.contains(QLatin1Char('\r'))) {
            QString quoted = item;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            out += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out += item;
        }
    }
    return out;
}

void Tfrm_ListSipChanel::FillCodecLists()
{
    // A missing settings row counts as an empty stored text, which puts the whole codec table into
    // the inactive list.
    const QString stored = ADOQuery_SELECT->isEmpty()
                               ? QString()
                               : ADOQuery_SELECT->fieldByName(QStringLiteral("SIP_AUDIO_CODECS")).asString();
    QStringList active, disabled;
    SplitCodecs(Codecs, stored, active, disabled);
    ui->listActiveCodecs->clear();
    ui->listActiveCodecs->addItems(active);
    ui->listInActiveCodecs->clear();
    ui->listInActiveCodecs->addItems(disabled);
}

void Tfrm_ListSipChanel::FillDevices()
{
    // Adding items can select one and change the text; the flag stops that from marking the
    // settings as edited.
    m_loading = true;
    QStringList names;
    ui->cbAudioDevices->clear();
    // When a list cannot be read, the user is told and the box stays empty. ShowSettings can still
    // put the stored device name there afterwards.
    if (sip::SipDevices::systemPlaybackNames(names))
        ui->cbAudioDevices->addItems(names);
    else
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось заполнить список устройств воспроизведения"));
    ui->cbCaptureDevices->clear();
    if (sip::SipDevices::systemCaptureNames(names))
        ui->cbCaptureDevices->addItems(names);
    else
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось заполнить список устройств записи"));
    m_loading = false;
}

// the settings row into the editors
void Tfrm_ListSipChanel::ShowSettings()
{
    // Each setter below fires a change signal, and without the flag merely showing the row would
    // put it into edit and enable Save.
    m_loading = true;
    FillCodecLists();
    const bool row = !ADOQuery_SELECT->isEmpty();
    // With no settings row these helpers give empty text and 0, so the editors are cleared instead
    // of keeping values from an earlier row.
    auto text = [&](const char* f) { return row ? ADOQuery_SELECT->fieldByName(QLatin1String(f)).asString() : QString(); };
    auto number = [&](const char* f) { return row ? ADOQuery_SELECT->fieldByName(QLatin1String(f)).asInteger() : 0; };
    // a device no longer present keeps its stored text
    ui->cbAudioDevices->setCurrentText(text("SIP_PLAYBACK_DEVICE"));
    ui->cbCaptureDevices->setCurrentText(text("SIP_CAPTURE_DEVICE"));
    ui->cxDBButtonEditRecordFolder->setText(text("SIP_AUDIO_RECORD_FOLDER"));
    ui->cxDBCheckBoxMOH->setChecked(number("SIP_MOH_ENABLED") == 1);
    ui->cxDBButtonEditMOHFolder->setText(text("SIP_MOH_FOLDER"));
    ui->cxDBCheckBoxVAD->setChecked(number("SIP_VAD_ENABLED") == 1);
    ui->cxDBButtonEditLogFolder->setText(text("SIP_LOG_FILENAME"));
    // A null level must show as no choice. Index -1 means that, whereas level -1 is a real entry
    // at index 0; level 6, for example, is found at index 4.
    const bool levelSet = row && !ADOQuery_SELECT->fieldByName(QStringLiteral("SIP_LOG_LEVEL")).isNull();
    ui->cxDBLookupComboBoxLogLevel->setCurrentIndex(
        levelSet ? ui->cxDBLookupComboBoxLogLevel->findData(number("SIP_LOG_LEVEL")) : -1);
    ui->cxDBCheckBoxLogForm->setChecked(row && ADOQuery_SELECT->fieldByName(QStringLiteral("IS_LOG_FORM")).asBoolean());
    m_loading = false;
}

// the editors into the settings row (in edit)
void Tfrm_ListSipChanel::WriteSettings()
{
    // The fields are set on the current row, so the caller must have put the dataset into edit
    // first. The codec order is absent here because the BeforePost hook adds it.
    ado::DataSet& d = *ADOQuery_SELECT;
    auto set = [&d](const char* f, const QVariant& v) { d.fieldByName(QLatin1String(f)).setValue(v); };
    // Cleared text editors are stored as null rather than as empty strings, so "not set" has one
    // form in the table.
    auto textOrNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    set("SIP_PLAYBACK_DEVICE", textOrNull(ui->cbAudioDevices->currentText()));
    set("SIP_CAPTURE_DEVICE", textOrNull(ui->cbCaptureDevices->currentText()));
    set("SIP_AUDIO_RECORD_FOLDER", textOrNull(ui->cxDBButtonEditRecordFolder->text()));
    set("SIP_MOH_ENABLED", ui->cxDBCheckBoxMOH->isChecked() ? 1 : 0);
    set("SIP_MOH_FOLDER", textOrNull(ui->cxDBButtonEditMOHFolder->text()));
    set("SIP_VAD_ENABLED", ui->cxDBCheckBoxVAD->isChecked() ? 1 : 0);
    set("SIP_LOG_FILENAME", textOrNull(ui->cxDBButtonEditLogFolder->text()));
    set("SIP_LOG_LEVEL", ui->cxDBLookupComboBoxLogLevel->currentIndex() >= 0
                             ? ui->cxDBLookupComboBoxLogLevel->currentData()
                             : QVariant());
    set("IS_LOG_FORM", ui->cxDBCheckBoxLogForm->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void Tfrm_ListSipChanel::SettingsEdited()
{
    // Changes made while loading, and changes without an open settings row, are ignored. Otherwise
    // edit() would be called with no row to hold the values.
    if (m_loading || !ADOQuery_SELECT->active() || ADOQuery_SELECT->isEmpty())
        return;
    // Only the first change switches the row into edit; later ones find it there. The values
    // themselves stay in the editors until WriteSettings collects them.
    if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
        ADOQuery_SELECT->edit();
    ui->btnSave->setEnabled(true);
}

// a password typed into the grid goes straight to the server's function, and leaves
// the row's client copy at once
void Tfrm_ListSipChanel::WritePasswords()
{
    ado::Query& accounts = *ADOQuery_SELECT_SIP_CHANEL;
    const int typedField = accounts.fieldIndex(QStringLiteral("SIP_PASSWORD_TYPED"));
    const int setField = accounts.fieldIndex(QStringLiteral("SIP_PASSWORD_SET"));
    const int idField = accounts.fieldIndex(QStringLiteral("ID_LIST_SIP_CHANEL"));
    if (typedField < 0)
        return;
    // All records are checked, not just the current one, since focus may have moved on by the time
    // the typed value is handled.
    for (int record = 0; accounts.hasRecord(record); ++record) {
        const QString typed = accounts.value(record, typedField).toString();
        // Null means that nothing was typed in this record, which differs from an empty text left
        // by a cleared editor.
        if (accounts.value(record, typedField).isNull())
            continue;
        // The client copy is wiped before the server is called, so it disappears even if the call
        // fails; the user then has to type the password again. The local string above still holds
        // the text for sending.
        accounts.setClientValue(record, typedField, QVariant());
        if (typed.isEmpty())
            continue;   // an empty editor keeps the stored password
        try {
            ado::Command command(DataModule1->ADOConnection1);
            command.setCommandText(
                QStringLiteral("SELECT SET_SIP_CHANEL_SECRETS(:ID_LIST_SIP_CHANEL, :SIP_PASSWORD, NULL)"));
            command.paramByName(QStringLiteral("ID_LIST_SIP_CHANEL")).setValue(accounts.value(record, idField).toInt());
            command.paramByName(QStringLiteral("SIP_PASSWORD")).setValue(typed);
            command.execute();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
            // A failed record is reported and skipped, so its flag stays unchanged and the
            // remaining records are still tried.
            continue;
        }
        // Setting the flag locally makes the mask appear without reading the list again, which
        // would cancel edits waiting in the row.
        accounts.setClientValue(record, setField, true);
    }
}

void Tfrm_ListSipChanel::btnAddClick()
{
    if (!AccountsAllowed())
        return;
    ado::Query& accounts = *ADOQuery_SELECT_SIP_CHANEL;
    try {
        // An edit waiting in another row is posted before the new row begins. If that post fails,
        // nothing is appended.
        if (editing(&accounts))
            accounts.post();
        accounts.append();
        // The new account is written straight away with starting values, so it has an id for the
        // reopening below and for the account dialog.
        accounts.fieldByName(QStringLiteral("LISTEN_PORT")).setValue(5060);
        accounts.fieldByName(QStringLiteral("COUNT_LINE")).setValue(4);
        accounts.fieldByName(QStringLiteral("NAME_SIP_CHANEL")).setValue(QStringLiteral("Новый"));
        accounts.fieldByName(QStringLiteral("SIP_EXPIRE")).setValue(300);
        accounts.post();
    } catch (const std::exception& e) {
        // The failed row must leave the edit state, or later actions would try to post it again.
        if (editing(&accounts))
            accounts.cancel();
        DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
        return;
    }
    // read again (the row count and the password flags follow), standing on the new row
    const int id = accounts.fieldByName(QStringLiteral("ID_LIST_SIP_CHANEL")).asInteger();
    try {
        OpenAccounts();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // Reopening loses the position, so the new account is found by its key and the grid's focus is
    // set to match.
    if (accounts.locate(QStringLiteral("ID_LIST_SIP_CHANEL"), id))
        gridAccounts->setFocusedRecord(accounts.recNo());
}

void Tfrm_ListSipChanel::btnExpandClick()
{
    ado::Query& accounts = *ADOQuery_SELECT_SIP_CHANEL;
    // The dataset can have a current row while the grid has no focused one, so both are checked
    // before an account is opened.
    if (!AccountsAllowed() || !accounts.active() || accounts.isEmpty() || gridAccounts->focusedRecord() < 0)
        return;
    const int id = accounts.fieldByName(QStringLiteral("ID_LIST_SIP_CHANEL")).asInteger();
    // Only a positive id names a stored account that the dialog can load.
    if (id <= 0)
        return;
    try {
        // The dialog is created by its class name and receives the id as a property, which must be
        // set before ShowModal starts it.
        TModalWindow dialog(QStringLiteral("Tfrm_SIPAccount"), true);
        dialog.Set("AccountId", id);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void Tfrm_ListSipChanel::btnSaveClick()
{
    try {
        // the settings row (so the codec order is written even when only the lists changed)
        if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
            && !ADOQuery_SELECT->fieldByName(QStringLiteral("ID_SIP_PHONE_CONFIG")).isNull()) {
            // The row may still be in browse state when no editor was touched; fields can be set
            // only after edit().
            if (ADOQuery_SELECT->state() == ado::DataSetState::Browse)
                ADOQuery_SELECT->edit();
            WriteSettings();
            ADOQuery_SELECT->post();
        }
        // then the account under the cursor
        if (ADOQuery_SELECT_SIP_CHANEL->active() && !ADOQuery_SELECT_SIP_CHANEL->isEmpty()) {
            // The grid holds a typed value back in its editor, so it has to be pushed into the row
            // before the post, or the last cell edited would be missed.
            if (gridAccounts->activeEditor())
                gridAccounts->postEditor();
            if (editing(ADOQuery_SELECT_SIP_CHANEL))
                ADOQuery_SELECT_SIP_CHANEL->post();
        }
        ui->btnSave->setEnabled(false);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(SaveFailed + ExceptionText(e));
    }
}

void Tfrm_ListSipChanel::btnRefreshClick()
{
    try {
        if (AccountsAllowed()) {
            // The key is remembered before reopening, because record numbers can shift when rows
            // were added or removed elsewhere. A key of 0 stands for no row and skips the search.
            const int key = ADOQuery_SELECT_SIP_CHANEL->active() && !ADOQuery_SELECT_SIP_CHANEL->isEmpty()
                                ? ADOQuery_SELECT_SIP_CHANEL->fieldByName(QStringLiteral("ID_LIST_SIP_CHANEL")).asInteger()
                                : 0;
            OpenAccounts();
            if (key > 0 && ADOQuery_SELECT_SIP_CHANEL->locate(QStringLiteral("ID_LIST_SIP_CHANEL"), key))
                gridAccounts->setFocusedRecord(ADOQuery_SELECT_SIP_CHANEL->recNo());
        }
        OpenSettings();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return;
    }
    // The editors are overwritten with the values just read, so unsaved settings are given up by a
    // refresh. The device lists are not gathered again here.
    ShowSettings();
    ui->btnSave->setEnabled(false);
}

void Tfrm_ListSipChanel::btnDeleteClick()
{
    ado::Query& accounts = *ADOQuery_SELECT_SIP_CHANEL;
    if (!AccountsAllowed() || !accounts.active() || accounts.isEmpty() || gridAccounts->focusedRecord() < 0)
        return;
    if (!DataModule1->AskYesNo(QStringLiteral("Удалить запись ?")))
        return;
    try {
        // A row waiting in edit or insert state is cancelled first, so the deletion does not post
        // changes to an account about to go.
        if (editing(&accounts))
            accounts.cancel();
        accounts.deleteRecord();
        OpenAccounts();   // the row count follows
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}

// ---- codecs ----

void Tfrm_ListSipChanel::MoveSelected(QListWidget* From, QListWidget* To)
{
    const QList<QListWidgetItem*> selected = From->selectedItems();
    // The index advances only past items that stay, because takeItem shifts the rest down. With A,
    // B, C and A, B selected, A leaves index 0, B moves there and leaves too, and C is then
    // skipped over. Moved items keep their relative order and land at the end of the target list.
    for (int i = 0; i < From->count();) {
        QListWidgetItem* item = From->item(i);
        if (selected.contains(item))
            To->addItem(From->takeItem(i));
        else
            ++i;
    }
}

void Tfrm_ListSipChanel::btn_rightClick()
{
    // Returning early keeps a press with nothing selected from marking the settings as edited.
    if (ui->listActiveCodecs->selectedItems().isEmpty())
        return;
    MoveSelected(ui->listActiveCodecs, ui->listInActiveCodecs);
    SettingsEdited();
}

void Tfrm_ListSipChanel::btn_leftClick()
{
    if (ui->listInActiveCodecs->selectedItems().isEmpty())
        return;
    MoveSelected(ui->listInActiveCodecs, ui->listActiveCodecs);
    SettingsEdited();
}

void Tfrm_ListSipChanel::MoveActive(int Step)
{
    QListWidget* list = ui->listActiveCodecs;
    const int row = list->currentRow();
    // Nothing moves without a selected current item or past either end: in a list of three, row 2
    // with Step 1 gives 3 and is refused.
    if (row < 0 || !list->item(row)->isSelected() || row + Step < 0 || row + Step >= list->count())
        return;
    QListWidgetItem* item = list->takeItem(row);
    // The target index is counted after the removal. Moving A down in A, B, C leaves B, C, and
    // inserting at 1 gives B, A, C.
    list->insertItem(row + Step, item);
    // Removing the item made another one current; restoring it lets repeated presses carry the
    // same codec further.
    list->setCurrentItem(item);
    SettingsEdited();
}

void Tfrm_ListSipChanel::btn_upClick() { MoveActive(-1); }

void Tfrm_ListSipChanel::btn_downClick() { MoveActive(1); }

void Tfrm_ListSipChanel::ActiveListEntered()
{
    // The buttons follow the list that last received focus, so ordering is offered only for active
    // codecs. They stay enabled when focus moves on to the button itself.
    ui->btn_right->setEnabled(true);
    ui->btn_up->setEnabled(true);
    ui->btn_down->setEnabled(true);
    ui->btn_left->setEnabled(false);
}

void Tfrm_ListSipChanel::InActiveListEntered()
{
    ui->btn_right->setEnabled(false);
    ui->btn_up->setEnabled(false);
    ui->btn_down->setEnabled(false);
    // Moving left is offered only if the inactive list holds something; this is evaluated on
    // entry, not after each move.
    ui->btn_left->setEnabled(ui->listInActiveCodecs->count() > 0);
}

bool Tfrm_ListSipChanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Focus events are observed but not consumed: they continue to the base class and the lists
    // still handle them. Insert in the grid is consumed after it has added an account.
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == ui->listActiveCodecs)
            ActiveListEntered();
        else if (Watched == ui->listInActiveCodecs)
            InActiveListEntered();
    } else if (Event->type() == QEvent::KeyPress && Watched == gridAccounts->tableWidget()
               && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Insert) {
        btnAddClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- folders ----

void Tfrm_ListSipChanel::ChooseFolder(const QString& Caption, QLineEdit* Box)
{
    QString folder;
    // When a message script is active it answers instead of the folder dialog, and each answer is
    // used once. A script with no entries left gives an empty folder, the same as pressing Cancel.
    if (TMessageScript* script = CurrentMessageScript()) {
        if (!script->files.empty()) {
            folder = script->files.front();
            script->files.pop_front();
        }
    } else {
        folder = QFileDialog::getExistingDirectory(this, Caption, QCoreApplication::applicationDirPath());
    }
    // A cancelled choice keeps the folder already in the box.
    if (folder.isEmpty())
        return;
    Box->setText(QDir::toNativeSeparators(folder));   // puts the row into edit
}

void Tfrm_ListSipChanel::btnRecordFolderClick()
{
    ChooseFolder(QStringLiteral("Выберите папку для сохранения wav-записей разговоров"),
                 ui->cxDBButtonEditRecordFolder);
}

void Tfrm_ListSipChanel::btnMOHFolderClick()
{
    ChooseFolder(QStringLiteral("Выберите папку для музыки при удержании звонка"),
                 ui->cxDBButtonEditMOHFolder);
}

void Tfrm_ListSipChanel::btnLogFolderClick()
{
    ChooseFolder(QStringLiteral("Выберите папку для записи лога"), ui->cxDBButtonEditLogFolder);
}

// closing saves what waits; a failed save is said and the window closes all the same
void Tfrm_ListSipChanel::done(int Result)
{
    // Accepting, rejecting and closing a QDialog all pass through here, so this one check covers
    // each way out. With the button disabled nothing is written.
    if (ui->btnSave->isEnabled())
        btnSaveClick();
    QDialog::done(Result);
}
