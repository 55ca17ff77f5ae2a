/*
 * Shared base for the dialogs that add or change one row of a project template. A subclass hands
 * its widgets to Bind, fills the number box, then either clears the fields for a new row or loads
 * them from the current one. Saving runs in a fixed order: the checks parse the typed text into
 * m_duration, m_beginTime and m_endTime, StartWrite opens the row, and FinishWrite stores those
 * parsed values and posts. ManagerId, not the text of the responsible box, is what gets written.
 */
#include "TemplateItemDialog.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSet.h"
#include "ado/Query.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The pointers in m_c are still null here, so Bind has to run before any other method that touches
// a widget.
TTemplateItemDialog::TTemplateItemDialog(QWidget* Owner) : QDialog(Owner) {}

void TTemplateItemDialog::Bind(const Controls& C)
{
    m_c = C;
    // With this mask an untouched box does not read as empty: its text still holds the colon.
    // ReadTime allows for that.
    for (QLineEdit* time : {m_c.BeginTime, m_c.EndTime})
        time->setInputMask(QStringLiteral("99:99;_"));
    // The name is display only; typing in it could not change ManagerId, so only the pick and
    // clear buttons may alter it.
    m_c.Manager->setReadOnly(true);
    connect(m_c.ClearManager, &QAbstractButton::clicked, this, [this] { ShowManager(0); });
    connect(m_c.PickManager, &QAbstractButton::clicked, this, [this] { PickManagerClick(); });
}

// With UsedNumbers "1", "2", "3" and Count 3, add mode lists 1 to 4 and selects 4; change mode
// lists 1 to 3 and selects nothing. Run it before LoadCommon, which looks the row's number up
// among these entries.
void TTemplateItemDialog::FillNumbers(int Count)
{
    m_c.Number->clear();
    for (const QString& n : UsedNumbers)
        m_c.Number->addItem(n, n.toInt());
    if (AddMode == 1) {
        m_c.Number->addItem(QString::number(Count + 1), Count + 1);
        m_c.Number->setCurrentIndex(m_c.Number->count() - 1);
    } else {
        m_c.Number->setCurrentIndex(-1);
    }
}

void TTemplateItemDialog::ClearForAdd()
{
    ShowManager(0);
    for (QLineEdit* box : {m_c.Duration, m_c.BeginTime, m_c.EndTime})
        box->clear();
}

// Seconds are dropped to fit the mask: 09:05:30 shows as "09:05". A NULL becomes an empty text,
// not midnight.
static QString timeText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toTime().toString(QStringLiteral("HH:mm"));
}

void TTemplateItemDialog::LoadCommon(ado::DataSet* Rows)
{
    m_c.Duration->setText(Rows->fieldByName(QStringLiteral("DURATION")).value().toString());
    m_c.BeginTime->setText(timeText(Rows->fieldByName(QStringLiteral("BEGIN_TIME")).value()));
    m_c.EndTime->setText(timeText(Rows->fieldByName(QStringLiteral("END_TIME")).value()));
    // A number that is not in the box gives index -1, and CheckNumberAndDuration then refuses to
    // save until one is chosen.
    m_c.Number->setCurrentIndex(m_c.Number->findData(Rows->fieldByName(QStringLiteral("N_PP")).value().toInt()));
    ShowManager(Rows->fieldByName(QStringLiteral("ID_MANAGER")).value().toInt());
}

// The old choice is dropped first, so an Id of 0, an unknown Id or a failed query all end with
// ManagerId 0 and an empty box.
void TTemplateItemDialog::ShowManager(int Id)
{
    ManagerId = 0;
    m_c.Manager->clear();
    if (Id <= 0)
        return;
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT MANAGER_NAME FROM MANAGERS WHERE ID_MANAGER = :ID_MANAGER"));
    q.paramByName(QStringLiteral("ID_MANAGER")).setValue(Id);
    q.open();
    if (q.isEmpty())
        return;
    ManagerId = Id;
    m_c.Manager->setText(q.fieldByName(QStringLiteral("MANAGER_NAME")).asString());
}

// A picker closed without a choice leaves the present responsible user as it was, since only a
// positive id is passed on.
void TTemplateItemDialog::PickManagerClick()
{
    try {
        TModalWindow picker(QStringLiteral("Tfrm_SelectUserToContact"), true);
        if (auto* box = qobject_cast<QWidget*>(picker.Component(QStringLiteral("CheckBox_check_contact"))))
            box->hide();
        picker.Set("Mode", 20);
        picker.ShowModal();
        const int chosen = picker.Get("SelectedManagerId").toInt();
        if (chosen > 0)
            ShowManager(chosen);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

// Three outcomes: ":" gives a null time and true, "09:30" gives that time and true, "25:00" or a
// half-typed "12:3" gives false and leaves Out untouched.
bool TTemplateItemDialog::ReadTime(const QString& Text, QVariant& Out)
{
    QString digits = Text;
    digits.remove(QLatin1Char(':')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    if (digits.isEmpty()) {
        // A null that still carries the time type, so isNull() in CheckTimes holds and the field
        // is written as having no time.
        Out = QVariant(QMetaType(QMetaType::QTime));
        return true;
    }
    const QTime t = QTime::fromString(Text.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        return false;
    Out = t;
    return true;
}

// Leaves the parsed length in m_duration, which CheckTimes and FinishWrite read, so it must run
// before both. A length of 0 is accepted.
bool TTemplateItemDialog::CheckNumberAndDuration()
{
    if (m_c.Number->currentIndex() < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Порядковый номер\" должно быть заполнено! "));
        return false;
    }
    // whole days only: a blank, negative or fractional length is no length
    bool ok = false;
    m_duration = m_c.Duration->text().trimmed().toInt(&ok);
    if (!ok || m_duration < 0) {
        DataModule1->ShowInfoMessage(QStringLiteral(" Поле \"Выполнять в течение\" должно быть заполнено! "));
        return false;
    }
    return true;
}

bool TTemplateItemDialog::CheckTimes()
{
    if (!ReadTime(m_c.BeginTime->text(), m_beginTime) || !ReadTime(m_c.EndTime->text(), m_endTime)) {
        DataModule1->ShowInfoMessage(QStringLiteral("Время указано неверно: ожидаются часы и минуты (ЧЧ:ММ)."));
        return false;
    }
    // The order of the times matters only within one day: with 0 days, 10:00 to 09:00 is refused
    // and 09:00 to 09:00 passes; with 1 day, 10:00 to 09:00 passes too.
    if (m_duration == 0 && !m_beginTime.isNull() && !m_endTime.isNull() && m_endTime.toTime() < m_beginTime.toTime()) {
        DataModule1->ShowInfoMessage(
            QStringLiteral("При длительности 0 дн. время завершения не может быть раньше времени начала."));
        return false;
    }
    return true;
}

// On success the row is left open in insert or edit state for FinishWrite to fill and post. The
// template key is set only on a new row.
bool TTemplateItemDialog::StartWrite(ado::DataSet* Rows)
{
    try {
        if (Rows->state() == ado::DataSetState::Edit || Rows->state() == ado::DataSetState::Insert)
            Rows->post();
        if (AddMode == 1) {
            Rows->insert();
            Rows->fieldByName(QStringLiteral("ID_LIST_SPR_PROJECT")).setValue(TemplateId);
        } else {
            Rows->edit();
        }
        return true;
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
}

bool TTemplateItemDialog::FinishWrite(ado::DataSet* Rows, const char* NameField)
{
    try {
        // the text as typed, blanks included
        Rows->fieldByName(QLatin1String(NameField)).setValue(m_c.Name->toPlainText());
        Rows->fieldByName(QStringLiteral("DURATION")).setValue(m_duration);
        Rows->fieldByName(QStringLiteral("BEGIN_TIME")).setValue(m_beginTime);
        Rows->fieldByName(QStringLiteral("END_TIME")).setValue(m_endTime);
        // No responsible user is stored as a null integer, not as key 0.
        Rows->fieldByName(QStringLiteral("ID_MANAGER"))
            .setValue(ManagerId > 0 ? QVariant(ManagerId) : QVariant(QMetaType(QMetaType::Int)));
        Rows->fieldByName(QStringLiteral("N_PP")).setValue(m_c.Number->currentData().toInt());
        Rows->post();
    } catch (const std::exception& e) {
        // the row stays in edit with what was typed
        DataModule1->ShowPlainMessage(ExceptionText(e));
        return false;
    }
    close();
    return true;
}
