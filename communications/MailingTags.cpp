/*
 * Merges names, logins and passwords into mailing and invitation texts, and builds the SQL clause
 * and the random passwords that go with them. Both text builders hand a tag list to
 * ReplaceTagsOnePass, which scans the text from left to right and copies values straight to the
 * output. The invitation cuts its text in two around the cabinet's address, so the address is not
 * scanned for tags. The functions keep no state of their own; the session's ids come from the
 * login window and the address from the registry.
 */
#include "MailingTags.h"
#include "Tfrm_ConectWindow.h"
#include "mail/MailMessage.h"
#include "registry/Registry.h"
#include <sodium.h>
#include <stdexcept>

namespace communications {

QString ReplaceTagsOnePass(const QString& Text, const QList<TagValue>& Tags, bool Html)
{
    QString out;
    out.reserve(Text.size());
    qsizetype i = 0;
    while (i < Text.size()) {
        bool replaced = false;
        for (const auto& tag : Tags) {
            // An empty tag would match at every place and move i by 0, so the loop would not end.
            if (!tag.Tag.isEmpty() && QStringView(Text).mid(i).startsWith(tag.Tag)) {
                // The value goes to the output and i skips the tag in the source, so the value is
                // not scanned. With FIO = "PARTF", the text "FIO!" becomes "PARTF!" and i goes
                // from 0 to 3.
                out += Html && tag.Escape ? mail::MailMessage::htmlEscape(tag.Value) : tag.Value;
                i += tag.Tag.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += Text.at(i++);
    }
    return out;
}

QString MergeMailingTags(const QString& Text, const MailingRecipient& R, bool Html)
{
    QString fio, f, i, o;
    if (R.UsingFio) {
        // A YurFiz other than 1, its default 0 included, takes the counterparty's names.
        const bool person = R.YurFiz == 1;
        fio = person ? R.ContactManName : R.CompanyName;
        f = person ? R.FamPart : R.FamFiz;
        i = person ? R.NamePart : R.NameFiz;
        o = person ? R.OtchPart : R.OtchFiz;
    }
    return ReplaceTagsOnePass(Text,
                              {{QStringLiteral("FIO"), fio}, {QStringLiteral("PARTF"), f},
                               {QStringLiteral("PARTI"), i}, {QStringLiteral("PARTO"), o}},
                              Html);
}

QString MailingSubject(const QString& NameSending, const QString& ContactManName, bool WithContactName)
{
    // An empty contact name still leaves the blank in front of the mailing's name.
    return WithContactName ? ContactManName + QLatin1Char(' ') + NameSending : NameSending;
}

QString BuildMailingCompanyWhere(bool DepartmentMode, int UserId, int GroupId, int DepartmentId)
{
    // only integer ids of the session are pasted in
    if (DepartmentMode && (GroupId == 1 || GroupId == 2))
        return {};
    // The bracket opened here closes after the curator list, so conditions appended with AND apply
    // to the whole OR chain. User 7 outside department mode gives "(COMPANY.ID_MANAGER =7 OR ...
    // ID_MANAGER = 7))". The curator part uses UserId in department mode too.
    const QString head = DepartmentMode ? QStringLiteral(" WHERE (COMPANY.id_group_company = ") + QString::number(DepartmentId)
                                        : QStringLiteral(" WHERE (COMPANY.ID_MANAGER =") + QString::number(UserId);
    return head + QStringLiteral(" OR COMPANY.PUBLIC_COMPANY = 'True' OR COMPANY.ID_COMPANY IN "
                                 "(SELECT LIST_CURATOR_COMPANY.ID_COMPANY FROM LIST_CURATOR_COMPANY "
                                 "WHERE LIST_CURATOR_COMPANY.ID_MANAGER = ")
           + QString::number(UserId) + QStringLiteral(")) ");
}

QString BuildMailingCompanyWhere()
{
    // Without a login window the clause is built for user 0; an empty clause would lift the
    // restriction.
    if (!frm_ConectWindow)
        return BuildMailingCompanyWhere(false, 0, 0, 0);
    return BuildMailingCompanyWhere(false, frm_ConectWindow->CurrentUserId, frm_ConectWindow->CurrentGroupId,
                                    frm_ConectWindow->CurrentDepartmentId);
}

QString CabinetPasswordAlphabet()
{
    return QStringLiteral("0123456789!#$%^&*ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

QString GenerateCabinetPassword(int Length)
{
    // sodium_init returns 1 when it has run before, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("Генератор случайных чисел недоступен.");
    const QString alphabet = CabinetPasswordAlphabet();
    QString out;
    // The bound is exclusive: 69 characters give indexes 0 to 68 without modulo bias. A Length of
    // 0 or less gives an empty string.
    for (int n = 0; n < Length; ++n)
        out += alphabet.at(int(randombytes_uniform(uint32_t(alphabet.size()))));
    return out;
}

QString CabinetAddress()
{
    QString address;
    try {
        reg::Registry machine(reg::Root::LocalMachine);
        // A key that does not open, an empty setting and an exception end alike: address stays
        // empty and the default is returned.
        if (machine.openKeyReadOnly(QStringLiteral("\\SOFTWARE\\Quillary Tessora\\Constant")))
            address = machine.readString(QStringLiteral("CabinetAddress"));
    } catch (const std::exception&) {
        // the default address below
    }
    return address.isEmpty() ? QStringLiteral("https://cabinet.example.ru/") : address;
}

QString CabinetInvitationSubject() { return QStringLiteral("Приглашение в личный кабинет Quillary"); }

QString CabinetInvitationHtml(const QString& ContactManName, const QString& Login, const QString& Password)
{
    const QString tab2 = QStringLiteral("\t\t");
    // the address is the setting's, placed as it is (escaped), outside the tagged text
    const QString address = mail::MailMessage::htmlEscape(CabinetAddress());
    const QString head = QStringLiteral("<html><body>") + tab2 + QStringLiteral("<p>Уважаемый, FIO!</p>") + tab2
                         + QStringLiteral("<p>Приглашаем Вас в личный кабинет.</p>") + tab2
                         + QStringLiteral("<p>Ссылка:&nbsp;<a href=\"");
    const QString tail = QStringLiteral("</a></p>") + tab2 + QStringLiteral("<p>Для авторизации используйте:</p>")
                         + tab2 + QStringLiteral("<p>Код компании: ID</p>") + tab2
                         + QStringLiteral("<p>Логин: LOGIN</p>") + tab2 + QStringLiteral("<p>Пароль: PASS</p>")
                         + QStringLiteral("</body></html>");
    // LOGIN and PASS keep Escape at true, which a password needs: its alphabet holds "&", which
    // must reach the HTML as an entity.
    const QList<TagValue> tags{
        {QStringLiteral("FIO"), ContactManName},
        // a red reminder for the sender: the program's own HTML
        {QStringLiteral("ID"), QStringLiteral("<font color='red'>[Укажите здесь код облачной подписки]</font>"), false},
        {QStringLiteral("LOGIN"), Login},
        {QStringLiteral("PASS"), Password}};
    // head ends inside the href attribute, so the address is written twice: as the link's target
    // and as its visible text.
    return ReplaceTagsOnePass(head, tags, true) + address + QStringLiteral("\">") + address
           + ReplaceTagsOnePass(tail, tags, true);
}

} // namespace communications
