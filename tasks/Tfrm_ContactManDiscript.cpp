// The contact person card: opening, the person's own fields, their save and the close.
// The channel lists are in _Lists.cpp, the tasks and custom fields in _Tasks.cpp.
#include "Tfrm_ContactManDiscript.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "ado/Connection.h"
#include "grid/CardView.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactManDiscript.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

Tfrm_ContactManDiscript* frm_ContactManDiscript = nullptr;

namespace {
const QString NoteWarning = QStringLiteral(" STOP ! больше чем 200 знаков .. ");
const QString EmptyNameText = QStringLiteral(
    "ВНИМАНИЕ поле ФИО не заполнено, именно это поле отображается во всех списках заполните данное поле и повторите "
    "попытку, достаточно указать одно из частей ФИО.");

// the person's own columns; the web-cabinet account is never read here
const char* const PersonSql =
    "SELECT ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, FAM_PART, NAME_PART, OTCH_PART, DISCRIPTION_CONTACT_MAN, "
    "DISCRIPTION_CONTACT_MAN2, DATA_HAPY, RECOM_TIME_CONTACT, SEX, ID_LIST_STATUS_CONTACT_MAN "
    "FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN";
} // namespace

// Creates the queries and connects the fields but opens nothing, because ContactManId and
// CompanyId are only used at the first show. ApplyMode later uses the channels, TasksSave and
// AddFieldPost without null checks, so they have to exist by the end of this constructor.
Tfrm_ContactManDiscript::Tfrm_ContactManDiscript(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ContactManDiscript>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    ado::Connection* c = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    auto query = [this, c](const char* Name, const QString& Sql) {
        auto* q = new ado::Query(c, this);
        q->setObjectName(QLatin1String(Name));
        q->setSql(Sql);
        return q;
    };
    ADOQuery_CONTACT_MAN = query("ADOQuery_CONTACT_MAN", QLatin1String(PersonSql));
    ADOQuery_CONTACT_MAN->setReadOnly(true);
    // The SQL stays empty until showEvent knows which custom fields the card shows. The table and
    // key set here tell the query where an edited row is to be posted.
    ADOQuery_ADD_FIELD = query("ADOQuery_ADD_FIELD", QString());
    ADOQuery_ADD_FIELD->setUpdateTable(QStringLiteral("LIST_CONTACT_MAN"));
    ADOQuery_ADD_FIELD->setKeyFields({QStringLiteral("ID_CONTACT_MAN")});
    ADOQuery_TIP_TELEPHONES = query("ADOQuery_TIP_TELEPHONES", QStringLiteral("SELECT * FROM LIST_TIP_TELEPHONES"));
    ADOQuery_TIP_TELEPHONES->setReadOnly(true);
    ADOQuery_VID_CONTACT = query("ADOQuery_VID_CONTACT",
                                 QStringLiteral("SELECT ID_VID_CONTACT, DISCRIPTION_VID_CONTCT FROM VID_CONTACT"));
    ADOQuery_VID_CONTACT->setReadOnly(true);
    ADOQuery_PRIZNAK_CONTACT = query(
        "ADOQuery_PRIZNAK_CONTACT",
        QStringLiteral("SELECT ID_PRIZNAK_CONTACT, DISCRIPTION_PRIZNAK_CONTACT FROM PRIZNAK_CONTACT"));
    ADOQuery_PRIZNAK_CONTACT->setReadOnly(true);
    ADOStoredProc_UPDATE = new ado::StoredProc(c, this);
    ADOStoredProc_UPDATE->setObjectName(QStringLiteral("ADOStoredProc_UPDATE"));
    ADOStoredProc_UPDATE->setProcedureName(QStringLiteral("UPDATE_CONTACT_MAN"));

    BuildChannels();
    BuildTasksTab();
    BuildAddFieldTab();

    // A change to any name part rewrites Edit_FIO, so the full name follows the parts and text
    // typed there by hand lasts only until the next such change.
    auto rebuild = [this] { RebuildFullName(); };
    connect(ui->Edit_fam, &QLineEdit::textChanged, this, rebuild);
    connect(ui->Edit_name, &QLineEdit::textChanged, this, rebuild);
    connect(ui->Edit_otch, &QLineEdit::textChanged, this, rebuild);
    connect(ui->ToolButton_FIO, &QToolButton::clicked, this, rebuild);
    connect(ui->ToolButton_Descript, &QToolButton::clicked, this, [this] { PositionClick(); });
    connect(ui->Memo_prim, &QPlainTextEdit::textChanged, this, [this] { NoteChanged(); });
    connect(ui->Button_save, &QPushButton::clicked, this, [this] { SaveClick(); });
    ui->cxPageControl1->setCurrentIndex(0);
    ui->cxPageControl2->setCurrentIndex(0);
}

Tfrm_ContactManDiscript::~Tfrm_ContactManDiscript()
{
    // Cleared only if it still points here, since another card may have taken the global over at
    // its own first show.
    if (frm_ContactManDiscript == this)
        frm_ContactManDiscript = nullptr;
}

// --- rules of the fields ---

QString Tfrm_ContactManDiscript::BuildFullName(const QString& Surname, const QString& Name, const QString& Patronymic)
{
    // Joins the trimmed parts with one space and only between parts that hold text: " A ", "" and
    // "C" give "A C", not "A  C".
    QString full = Surname.trimmed();
    const QString name = Name.trimmed();
    if (!full.isEmpty() && !name.isEmpty())
        full += QLatin1Char(' ');
    full += name;
    const QString patronymic = Patronymic.trimmed();
    if (!full.isEmpty() && !patronymic.isEmpty())
        full += QLatin1Char(' ');
    full += patronymic;
    return full.trimmed();
}

// 30.12.1899 is day zero of OLE Automation dates and 0:00:00 is its midnight, so these texts are
// what an empty date or time looks like once printed. LoadPerson uses this for the birthday and
// ParseContactTime for the time.
bool Tfrm_ContactManDiscript::IsNoneText(const QString& Text)
{
    const QString t = Text.trimmed();
    return t.isEmpty() || t == QLatin1String("0:00:00") || t == QLatin1String("30.12.1899");
}

// One fixed form for both the save and the snapshot: 9:05 becomes "9:05:00", and an invalid time
// becomes "0:00:00", the text that IsNoneText takes as none.
QString Tfrm_ContactManDiscript::ContactTimeText(const QTime& Time)
{
    const QTime t = Time.isValid() ? Time : QTime(0, 0);
    return t.toString(QStringLiteral("H:mm:ss"));
}

// Takes hours and minutes with optional seconds, separated by a colon or a dot, so "9.05" gives
// 9:05:00. "25:00" fits the pattern but is no real time, so it ends as midnight like other
// unreadable text. Midnight thus also means that no time is set.
QTime Tfrm_ContactManDiscript::ParseContactTime(const QString& Text)
{
    if (IsNoneText(Text))
        return QTime(0, 0);
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})[:.](\\d{2})(?:[:.](\\d{2}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(Text);
    if (!m.hasMatch())
        return QTime(0, 0);
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return t.isValid() ? t : QTime(0, 0);
}

QString Tfrm_ContactManDiscript::MailtoTarget(const QString& Address)
{
    const QString address = Address.trimmed();
    if (address.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address as plain text, so a percent sign in it is encoded rather than
    // read as an escape. The ampersand is legal in a path and is left as it is, which is why it is
    // replaced afterwards: "a&b" ends as "mailto:a%26b".
    url.setPath(address, QUrl::DecodedMode);
    // the address is one recipient: nothing of it may become a header or a second part
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded)).replace(QLatin1Char('?'), QStringLiteral("%3F"))
        .replace(QLatin1Char('&'), QStringLiteral("%26")).replace(QLatin1Char('#'), QStringLiteral("%23"));
}

void Tfrm_ContactManDiscript::RebuildFullName()
{
    ui->Edit_FIO->setText(BuildFullName(ui->Edit_fam->text(), ui->Edit_name->text(), ui->Edit_otch->text()));
}

// Past 200 characters the user is warned on each further change, but the text is neither cut nor
// refused. While LoadPerson fills the field, m_loading holds the warning back, so opening a person
// with a long stored note raises no message.
void Tfrm_ContactManDiscript::NoteChanged()
{
    const int length = int(ui->Memo_prim->toPlainText().size());
    ui->Label_count->setText(QString::number(length));
    if (!m_loading && length > 200)
        DataModule1->ShowPlainMessage(NoteWarning);
}

// --- opening ---

void Tfrm_ContactManDiscript::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Loading happens once per window. A later show, such as after minimising, must not overwrite
    // what the user has typed.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    frm_ContactManDiscript = this;
    const int user = frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0;
    const int group = frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0;
    try {
        // Editable has to be settled before ApplyMode and OpenAll, which both read it: one for the
        // controls, the other for the read-only state of the channel lists.
        Editable = DataModule1->CanEditRecord(1, user, group, CompanyId, CompanyId);
    } catch (const std::exception&) {
        // If the right cannot be determined, the card opens for reading only.
        Editable = false;
    }
    ApplyMode();
    try {
        OpenAll();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    // The card rows must be added first, since the SELECT below takes its columns from them. If
    // that fails, the custom fields' query stays closed and the rest of the card still works.
    if (!DataModule1->AddCustomFieldCardRows(0, AddFieldView))
        DataModule1->ShowInfoMessage(QStringLiteral("ВНИМАНИЕ ошибка создания дополнительных полей в [карточке] ")
                                     + DataModule1->CustomFieldsError[TDataModule1::CustomFieldsCardError]);
    else
        try {
            // the custom fields' own reading of the row: the key and the fields the card shows
            QStringList columns{QStringLiteral("ID_CONTACT_MAN")};
            // Rows without a field name are skipped, as they have no column to read. The others go
            // in as quoted lower-case names, and ID_CONTACT_MAN always leads the list because
            // posting an edit needs the key.
            for (grid::CardRow* row : AddFieldView->rows())
                if (!row->fieldName().isEmpty())
                    columns << QLatin1Char('"') + row->fieldName().toLower() + QLatin1Char('"');
            ADOQuery_ADD_FIELD->close();
            ADOQuery_ADD_FIELD->setSql(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                       + QStringLiteral(" FROM LIST_CONTACT_MAN WHERE ID_CONTACT_MAN = :ID_CONTACT_MAN"));
            ADOQuery_ADD_FIELD->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
            ADOQuery_ADD_FIELD->setReadOnly(!Editable);
            ADOQuery_ADD_FIELD->open();
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    // the whole window on the screen
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // The size is cut to the free area before centring, so the move cannot push an oversized
        // window past the edges.
        resize(size().boundedTo(area.size()));
        // rect().center() is half the window in its own coordinates. For an area of 1920 by 1040
        // at 0,0 and a window of 800 by 600 this is (959,519) minus (399,299), so the corner lands
        // at (560,220).
        move(area.center() - rect().center());
    }
}

// Puts every control into the state that Editable asks for. The channel and task save buttons
// start disabled even with the right to edit, because nothing is pending yet, and PostPending
// later reads the state of TasksSave as a sign of unsaved work.
void Tfrm_ContactManDiscript::ApplyMode()
{
    const bool on = Editable;
    for (QLineEdit* e : {ui->Edit_fam, ui->Edit_name, ui->Edit_otch, ui->Edit_Descript, ui->MaskEdit_hapy})
        e->setReadOnly(!on);
    ui->Memo_prim->setReadOnly(!on);
    ui->TimeEdit_contact->setReadOnly(!on);
    ui->ToolButton_FIO->setEnabled(on);
    ui->ToolButton_Descript->setEnabled(on);
    ui->Button_save->setEnabled(on);
    for (auto& c : m_channels) {
        c->AddButton->setEnabled(on);
        c->SaveButton->setEnabled(false);
        c->View->setEditing(on);
    }
    TasksSave->setEnabled(false);
    AddFieldPost->setEnabled(on);
}

void Tfrm_ContactManDiscript::OpenAll()
{
    // All lists are closed before the person is read, so that none keeps showing rows of an
    // earlier key if the read fails. An exception goes up to showEvent, which shows it.
    for (ado::Query* q : {ADOQuery_CONTACT_MAN, ADOQuery_TELEPHONES, ADOQuery_EMAIL, ADOQuery_SKYPE, ADOQuery_ICQ,
                          ADOQuery_ADD_COMMUNICATION, ADOQuery_CONTACTS})
        q->close();
    ADOQuery_CONTACT_MAN->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
    ADOQuery_CONTACT_MAN->open();
    LoadPerson();
}

void Tfrm_ContactManDiscript::LoadPerson()
{
    // Marks the field changes below as loading and not as typing, for NoteChanged.
    m_loading = true;
    ado::Query& p = *ADOQuery_CONTACT_MAN;
    // A person that is not found leaves all fields blank instead of failing on a field read.
    const bool has = !p.isEmpty();
    auto text = [&](const char* Field) { return has ? p.fieldByName(QLatin1String(Field)).asString() : QString(); };
    // Set before the name parts on purpose of order: a part that changes its text fires
    // RebuildFullName, which replaces this value. If all three parts stay empty nothing fires, and
    // the stored full name remains visible.
    ui->Edit_FIO->setText(text("CONTACT_MAN_NAME"));
    ui->Edit_fam->setText(text("FAM_PART"));
    ui->Edit_name->setText(text("NAME_PART"));
    ui->Edit_otch->setText(text("OTCH_PART"));
    ui->MaskEdit_hapy->clear();
    if (has && !p.fieldByName(QStringLiteral("DATA_HAPY")).isNull()) {
        const QDate d = p.fieldByName(QStringLiteral("DATA_HAPY")).asDateTime().date();
        const QString shown = d.toString(QStringLiteral("dd.MM.yyyy"));
        // A stored day zero is shown as a blank birthday, not as 30.12.1899.
        if (d.isValid() && !IsNoneText(shown))
            ui->MaskEdit_hapy->setText(shown);
    }
    ui->TimeEdit_contact->setTime(ParseContactTime(text("RECOM_TIME_CONTACT")));
    ui->Memo_prim->setPlainText(text("DISCRIPTION_CONTACT_MAN2"));
    ui->Label_count->setText(QString::number(ui->Memo_prim->toPlainText().size()));
    ui->Edit_Descript->setText(text("DISCRIPTION_CONTACT_MAN"));
    m_loading = false;
    // Taken once all the fields are filled, so that later differences come from the user. It also
    // comes before the lists are opened, so a list that fails still leaves a valid basis for
    // comparison.
    m_loaded = LoadedSnapshot();
    // The person's own row decides the company; the card's CompanyId steps in only when no row was
    // found.
    const QVariant company = has ? p.fieldByName(QStringLiteral("ID_COMPANY")).value() : QVariant(CompanyId);
    for (auto& c : m_channels) {
        c->List->close();
        c->List->paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(ContactManId);
        // Not every channel query has this parameter, so it is looked for before it is set.
        if (c->List->parameters().findParam(QStringLiteral("ID_COMPANY")))
            c->List->paramByName(QStringLiteral("ID_COMPANY")).setValue(company);
        c->List->setReadOnly(!Editable);
        c->List->open();
    }
    TasksRefreshClick();
}

// Joins the editable fields into one text for comparison. The separator 0x1F keeps the borders
// visible: without it "ab" and "" would look the same as "a" and "b". The full name is left out,
// so a change to Edit_FIO alone does not count. A field added to the save belongs here too, or
// closing would not ask about it.
QString Tfrm_ContactManDiscript::LoadedSnapshot() const
{
    return QStringList{ui->Edit_fam->text(), ui->Edit_name->text(), ui->Edit_otch->text(), ui->Edit_Descript->text(),
                       ui->MaskEdit_hapy->text(), ContactTimeText(ui->TimeEdit_contact->time()),
                       ui->Memo_prim->toPlainText()}
        .join(QChar(0x1f));
}

// Compares content, so a text that was changed and then put back raises no question at closing.
bool Tfrm_ContactManDiscript::OwnFieldsChanged() const
{
    return Editable && !m_saved && LoadedSnapshot() != m_loaded;
}

void Tfrm_ContactManDiscript::PositionClick()
{
    if (!Editable)
        return;
    try {
        TModalWindow positions(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
        // The list window receives the edit itself as its target. Nothing is stored here; a new
        // position is saved with the other fields and is noticed through the snapshot.
        positions.SetObject("TargetEdit", ui->Edit_Descript);
        positions.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// --- the save ---

void Tfrm_ContactManDiscript::SaveClick()
{
    // A refused or failed save keeps the card open with the typed data. After a good one close()
    // runs closeEvent, where m_saved prevents a second question.
    if (SaveOwnFields())
        close();
}

// Returns true only after the procedure has run. Each false after the rights check comes with a
// message, so callers need only stay open.
bool Tfrm_ContactManDiscript::SaveOwnFields()
{
    if (!Editable)
        return false;
    if (ui->Edit_FIO->text().isEmpty()) {
        DataModule1->ShowPlainMessage(EmptyNameText);
        return false;
    }
    // the birthday: blank is none; anything else must be a whole, real date
    QVariant birthday;
    QString typed = ui->MaskEdit_hapy->text();
    // A blank mask still returns its dots, so once the spaces are gone an untouched field reads
    // "..", which counts as no birthday and leaves the variant null.
    typed.remove(QLatin1Char(' '));
    if (!typed.isEmpty() && typed != QLatin1String("..")) {
        const QDate d = QDate::fromString(typed, QStringLiteral("dd.MM.yyyy"));
        // Catches half-filled dates as well as ones that do not exist, such as 31.02.2000.
        if (!d.isValid()) {
            DataModule1->ShowPlainMessage(QStringLiteral("Ошибка изменения ")
                                          + QStringLiteral("дата рождения указана неверно: ")
                                          + ui->MaskEdit_hapy->displayText().trimmed());
            return false;
        }
        birthday = QDateTime(d, QTime(0, 0));
    }
    try {
        ado::StoredProc& p = *ADOStoredProc_UPDATE;
        ado::Query& row = *ADOQuery_CONTACT_MAN;
        // SEX and the status are not edited among these fields but are parameters of the
        // procedure, so the values read at opening are sent back. Without a row they go as empty
        // text and 0.
        const bool has = row.active() && !row.isEmpty();
        auto set = [&p](const char* Name, const QVariant& Value) { p.paramByName(QLatin1String(Name)).setValue(Value); };
        set("ID_CONTACT_MAN", ContactManId);
        set("CONTACT_MAN_NAME", ui->Edit_FIO->text());
        set("DISCRIPTION_CONTACT_MAN", ui->Edit_Descript->text());
        set("DISCRIPTION_CONTACT_MAN2", ui->Memo_prim->toPlainText());
        set("DATA_HAPY", birthday);
        set("NAME_PART", ui->Edit_name->text());
        set("FAM_PART", ui->Edit_fam->text());
        set("OTCH_PART", ui->Edit_otch->text());
        set("RECOM_TIME_CONTACT", ContactTimeText(ui->TimeEdit_contact->time()));
        set("SEX", has ? row.fieldByName(QStringLiteral("SEX")).asString() : QString());
        set("ID_LIST_STATUS_CONTACT_MAN",
            has ? row.fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT_MAN")).asInteger() : 0);
        p.execProc();
        p.close();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка изменения ") + ExceptionText(e));
        return false;
    }
    m_saved = true;
    return true;
}

// --- the close ---

bool Tfrm_ContactManDiscript::PostPending(QString& Error)
{
    // Each step has its own try, so one failing list does not stop the others from being posted.
    // Only the first error is kept for the message.
    auto post = [&Error](const std::function<void()>& Step) {
        try {
            Step();
        } catch (const std::exception& e) {
            if (Error.isEmpty())
                Error = ExceptionText(e);
        }
    };
    if (TasksSave->isEnabled())
        post([this] { TasksSaveClick(); });
    for (auto& c : m_channels)
        post([&c] {
            // The text still in the cell editor has to reach the dataset first; otherwise the
            // state test below could miss it or the post could leave it out.
            if (c->View->activeEditor())
                c->View->postEditor();
            if (c->List->state() == ado::DataSetState::Edit || c->List->state() == ado::DataSetState::Insert)
                c->List->post();
        });
    post([this] {
        // Moving the focus to the tree takes it out of the open editor before the query's state is
        // checked.
        if (AddFieldView->activeEditor())
            AddFieldView->treeWidget()->setFocus();
        if (ADOQuery_ADD_FIELD->state() == ado::DataSetState::Edit)
            ADOQuery_ADD_FIELD->post();
    });
    return Error.isEmpty();
}

// Posts the lists first, then asks about the person's own fields. A posting error keeps the card
// open whatever the user would answer, and rows already posted stay posted.
void Tfrm_ContactManDiscript::closeEvent(QCloseEvent* Event)
{
    QString error;
    if (!PostPending(error)) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка  сохранения: ") + error);
        Event->ignore();
        return;
    }
    if (OwnFieldsChanged()) {
        // Answering no skips the save and closes. Answering yes closes only if the save succeeds.
        if (DataModule1->AskYesNo(QStringLiteral("Сохранить изменения ?")) && !SaveOwnFields()) {
            Event->ignore();
            return;
        }
        // Marks the question as settled, so that another close event does not ask it again.
        m_saved = true;
    }
    Event->accept();
    // The base version is named explicitly, because the override below calls close() and would
    // lead back here. It ends the dialog with the rejected result, also after a successful save,
    // so callers cannot tell from the result whether something was stored.
    QDialog::reject();
}

// Goes through close() so that Escape also passes PostPending and the question about changes, and
// can be refused by closeEvent.
void Tfrm_ContactManDiscript::reject()
{
    // Escape and the close box take the same way
    close();
}
