/*
 * Holds what the user windows share: filling combos from SQL, turning combo texts back into keys,
 * checking typed texts, and refusing users without the right. FillKeyedCombo stores each key as
 * item data, and KeyOfComboText later finds it by the shown text, so the two belong together. The
 * functions keep no state between calls. Database errors while a list is filled are shown here and
 * do not reach the caller.
 */
#include "UsersAdministration.h"
#include "Tfrm_NewUser.h"
#include "Tfrm_SelectUserToContact.h"
#include "Tfrm_SelectUsers.h"
#include "Tfrm_UserDiscript.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "RightsAdministration.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace admin {

const QList<TModuleBitName>& AllModuleBits()
{
    // Each entry has its own power of two, so one number can hold any selection: 5 is 1 + 4, the
    // first and third entries. The list is built on the first call and lives until the program
    // ends, so the returned reference stays valid.
    static const QList<TModuleBitName> bits{
        {QStringLiteral("Контрагенты"), 1, true},      {QStringLiteral("Задачи"), 2, true},
        {QStringLiteral("Проекты"), 4, true},          {QStringLiteral("Документы"), 8, true},
        {QStringLiteral("Финансы"), 16, true},         {QStringLiteral("Склад"), 32, false},
        {QStringLiteral("Рассылки"), 64, false},       {QStringLiteral("Аналитика"), 128, true},
        {QStringLiteral("Информационная библиотека"), 256, false}, {QStringLiteral("Сделки"), 512, true},
    };
    return bits;
}

int SipLineKeyOf(const QString& Text)
{
    const int open = Text.indexOf(QLatin1Char('['));
    const int close = Text.indexOf(QLatin1Char(']'));
    if (close < 0)
        return -1;
    // For "ID[12]  host user" open is 2 and close is 5, so two characters are taken from position
    // 3: "12".
    const QString inside = Text.mid(open + 1, close - open - 1).trimmed();
    if (inside.isEmpty())
        return 0;
    bool ok = false;
    const int key = inside.toInt(&ok);
    // A negative number or one too large for int also gives -1, so callers need to test only for a
    // value below 0.
    return ok && key >= 0 ? key : -1;
}

void FillKeyedCombo(QComboBox* Combo, const QString& Sql)
{
    const QString kept = Combo->currentText();
    Combo->clear();
    try {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(Sql);
        q.setReadOnly(true);
        q.open();
        q.forEachRow([&](int row) { Combo->addItem(q.value(row, 1).toString(), q.value(row, 0)); });
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
    // Runs after a failed query too. An editable combo keeps its text even when no item matches
    // any more; a plain one is left with nothing selected.
    Combo->setCurrentIndex(Combo->findText(kept));
    if (Combo->isEditable())
        Combo->setEditText(kept);
}

QVariant KeyOfComboText(const QComboBox* Combo, const QVariant& Default)
{
    // Searches by text and not by currentIndex, because the text typed into an editable combo can
    // differ from the item last selected.
    const int index = Combo->findText(Combo->currentText(), Qt::MatchExactly);
    return index >= 0 ? Combo->itemData(index) : Default;
}

QString UserTextsProblem(const TUserTexts& Texts)
{
    // The entries refer to the strings in Texts without copying them. Their order decides which
    // field is reported when several are too long.
    const struct {
        const QString& Text;
        int Width;
        const char* Field;
    } limits[] = {{Texts.Name, 200, "Имя"},         {Texts.Address, 100, "Домашний адрес"},
                  {Texts.PhoneHome, 50, "Личные телефоны"}, {Texts.PhoneJob, 50, "Служебные"},
                  {Texts.Email, 30, "E-mail"},      {Texts.Login, 15, "LOGIN"},
                  {Texts.Password, 15, "PASSWORD"}};
    for (const auto& l : limits)
        if (l.Text.size() > l.Width)
            return QStringLiteral("Поле [%1] длиннее %2 знаков: сократите его.")
                .arg(QString::fromUtf8(l.Field)).arg(l.Width);
    return {};
}

bool ReadBirthDate(const QString& Text, QVariant& Out)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("..") || trimmed == QLatin1String("00.00.0000")) {
        Out = QVariant(QMetaType(QMetaType::QDateTime));
        return true;
    }
    // A day that does not exist, such as 31.02.2000, is invalid here, and Out then keeps its old
    // value.
    const QDate date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return false;
    Out = QDateTime(date, QTime(0, 0));
    return true;
}

void ShowListWindow(const QString& ClassName, const QString& FailurePrefix)
{
    try {
        TModalWindow window(ClassName, true);
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(FailurePrefix + ExceptionText(e));
    }
}

void ConnectMailButton(QAbstractButton* Button, QLineEdit* Address)
{
    // The address is read at the click, not when connecting. Address is held as a bare pointer and
    // must live as long as Button.
    QObject::connect(Button, &QAbstractButton::clicked, Button, [Address] {
        const QString address = Address->text().trimmed();
        if (!address.isEmpty())
            QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
    });
}

bool RefuseUnlessUsersAdministrator(QDialog* Window)
{
    if (SessionAdministersUsers())
        return false;
    DataModule1->ShowInfoMessage(RefusedWindowText());
    // Posted and not called at once, because the caller is still handling the show event. By the
    // time it runs, FormShow of the user card has stored the result in m_refused, so the card's
    // own reject asks nothing.
    QTimer::singleShot(0, Window, &QDialog::reject);
    return true;
}

void InstallUsersAdministration()
{
    InstallWindowHook<Tfrm_SelectUsers>(QStringLiteral("Tfrm_SelectUsers"), &frm_SelectUsers);
    InstallWindowHook<Tfrm_UserDiscript>(QStringLiteral("Tfrm_UserDiscript"), &frm_UserDiscript);
    InstallWindowHook<Tfrm_NewUser>(QStringLiteral("Tfrm_NewUser"), &frm_NewUser);
    InstallWindowHook<Tfrm_SelectUserToContact>(QStringLiteral("Tfrm_SelectUserToContact"),
                                                &frm_SelectUserToContact);
}

} // namespace admin
