// A mailing run as the mailings page starts it: 1,000 recipients read from the
// database, the template merged for each, the messages sent one at a time through the
// mail layer's SMTP worker to a local server and each recipient's mark written as the
// server accepts it; against the mail layer sending the same 1,000 messages prepared
// beforehand (no merge, no database) over one connection to the same server.
// Aim: the run within 1.5x the layer's send, same run, in turns.
#include "BenchSupport.h"
#include "MailFixtures.h"
#include "MailSink.h"
#include "MailingSend.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Decimal.h"
#include "mail/SmtpSender.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>

using namespace communications;

// Both sides send to the same sink with the same settings and template. Each of the three turns
// times a full TMailingRun, including its read of the recipients, and then one SmtpSender with the
// messages built beforehand. The run works through signals and needs an event loop, while the
// sender is simply waited for. Send counts and the marks in the database decide the exit code
// along with the ratio.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    constexpr int kRecipients = 1000;
    const ado::ConnectionSettings db = testdb::freshDatabase();
    testdb::execAsOwner(db.database, QStringLiteral(
        "INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, HIDDEN_MODULES) VALUES (7, 'Автор', 'True', 0);"
        "INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) "
        "SELECT i, 'Клиент ' || i, 7, 1 FROM generate_series(1, 1000) i;"
        "INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, FAM_PART, NAME_PART, OTCH_PART) "
        "SELECT i, i, 'Получатель Номер ' || i, 'Получатель', 'Номер', i::text FROM generate_series(1, 1000) i;"
        "INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) "
        "SELECT i, 'client' || i || '@example.ru', i, i FROM generate_series(1, 1000) i;"
        "INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING, ID_MANAGER_CREATOR) VALUES (1, 'Выставка', 7);"
        "INSERT INTO LIST_DETAIL_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, ID_EMAIL, USING_FIO) "
        "SELECT 1, i, 'True' FROM generate_series(1, 1000) i;"
        "ANALYZE"));
    TMessageScript script;
    InstallMessageScript(&script);
    DataModule1 = new TDataModule1(nullptr);
    DataModule1->ADOConnection1->setSettings(db);
    DataModule1->ADOConnection1->open();
    testdb::logInAs(DataModule1->ADOConnection1, 7);

    MailSink sink;
    // Without the server neither side can send, so the bench ends before any timing.
    if (!sink.start()) {
        std::fprintf(stderr, "the local SMTP server did not start: %s\n", qPrintable(sink.errors()));
        return 1;
    }
    mail::MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = sink.port();
    settings.security = mail::Security::None;
    settings.senderAddress = QStringLiteral("sales@example.ru");
    const mail::MailMessage templ = mail::MailMessage::fromBytes(mailfixtures::windows1251Template());

    // the same messages, prepared beforehand for the layer's own send
    const QList<MailingSendRow> rows = LoadMailingRows(DataModule1->ADOConnection1, 1);
    // Built outside the timing, from the same rows and with the same subject as the run, so that
    // the layer's side pays for sending alone.
    QList<mail::MailMessage> prepared;
    for (const MailingSendRow& r : rows)
        prepared << PrepareMailingMessage(templ, r, QStringLiteral("Выставка"), true);

    QList<double> tRun, tLayer;
    int sentRun = 0, sentLayer = 0;
    for (int turn = 0; turn < 3; ++turn) {
        // Clears the marks of the previous turn before the timer starts. Each run then has 1,000
        // marks to write, and the count after the loop speaks for the last turn only.
        testdb::execAsOwner(db.database, QStringLiteral("UPDATE LIST_DETAIL_SENDING_EMAILS SET STATUS_SEND_MAIL = 'False'"));
        QElapsedTimer t;
        t.start();
        {
            // The rows are loaded inside the timed block, so the database read counts towards the
            // run. The block also ends the run's life before the time is taken, which includes its
            // clean-up.
            TMailingRun run(DataModule1->ADOConnection1, settings, QString(), templ,
                            LoadMailingRows(DataModule1->ADOConnection1, 1), QStringLiteral("Выставка"), true);
            QEventLoop loop;
            QObject::connect(&run, &TMailingRun::finished, &loop, &QEventLoop::quit);
            run.start();
            // The run may finish within start(). The quit signal would then come before exec() and
            // have no effect, and the loop would wait forever, so it is entered only while the run
            // is still going.
            if (!run.isFinished())
                loop.exec();
            sentRun = int(std::count_if(run.outcomes().begin(), run.outcomes().end(),
                                        [](const MailingSendOutcome& o) { return o.Sent; }));
        }
        tRun << double(t.nsecsElapsed()) / 1e6;
        t.restart();
        {
            // One sender takes all 1,000 messages; waitForAll holds the timer open until their
            // reports are in.
            mail::SmtpSender sender(settings, QString());
            for (const mail::MailMessage& m : prepared)
                sender.send(m);
            const QList<mail::SendReport> reports = sender.waitForAll();
            sentLayer = int(std::count_if(reports.begin(), reports.end(), [](const mail::SendReport& r) { return r.sent; }));
        }
        tLayer << double(t.nsecsElapsed()) / 1e6;
    }
    // With three sorted times, index 1 is the median: 900, 1,000 and 1,500 ms give 1,000. The
    // ratio is taken between the two medians, not turn by turn.
    std::sort(tRun.begin(), tRun.end());
    std::sort(tLayer.begin(), tLayer.end());
    // Counts the marks in the table itself, as a check apart from the outcomes the run reports.
    const int marked = testdb::scalarAsOwner(db.database, QStringLiteral(
        "SELECT count(*) FROM LIST_DETAIL_SENDING_EMAILS WHERE STATUS_SEND_MAIL = 'True'")).toInt();
    std::printf("%d recipients to a local SMTP server, median of 3 runs in turns\n", kRecipients);
    std::printf("  mailing run (read, merge, send, marks): %8.1f ms, %d sent, %d marked\n", tRun[1], sentRun, marked);
    std::printf("  mail layer, prepared messages:          %8.1f ms, %d sent\n", tLayer[1], sentLayer);
    const bool ok = bench::verdict("mailing run against the layer's send", tRun[1] / tLayer[1], 1.5);
    // A side that lost messages could look faster, so the ratio counts only when both sides sent
    // 1,000 and 1,000 marks were written.
    return ok && sentRun == kRecipients && sentLayer == kRecipients && marked == kRecipients ? 0 : 1;
}
