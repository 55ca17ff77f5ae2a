// The mail windows: the message viewer (nothing fetched from outside), the compose
// window sending to a local SMTP server, a report's PDF sent by e-mail, the settings.
#include "MailComposeDialog.h"
#include "MailFixtures.h"
#include "MailMessageView.h"
#include "MailSettingsDialog.h"
#include "MailSink.h"
#include "ReportFixtures.h"
#include "TestEnv.h"
#include "Tfrm_SoftPhone.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include "registry/Registry.h"
#include "report/Export.h"
#include "report/Report.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace mailfixtures;

namespace {

// Settings for a sink on this machine at the given port. Encryption is off, which the settings
// dialog refuses for another computer but which suits a loopback server. The five-second timeout
// keeps a server that does not answer from holding the test for long.
mail::MailSettings loopback(int port)
{
    mail::MailSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = mail::Security::None;
    s.senderAddress = QStringLiteral("sales@example.ru");
    s.senderName = QStringLiteral("Отдел продаж");
    s.timeoutSeconds = 5;
    return s;
}

// Looks a widget up by object name and type together. A renamed widget or a changed class ends the
// whole run through qFatal, so callers use the result without a null check.
template <class T>
T* child(QObject* window, const char* name)
{
    T* w = window->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

QByteArray pngOf(const QColor& color)
{
    return reportfx::pngOf(16, 16, color);
}

} // namespace

// The windows are driven from outside through the object names of their widgets. The tests share
// the isolated configuration: several of them save mail settings there, so a test that depends on
// stored settings must save its own first.
class TestMailWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void senderInstalledAtStart();
    void viewerFetchesNothingFromOutside();
    void viewerOpensStoreItems();
    void composeSends();
    void composeRefusals_data();
    void composeRefusals();
    void reportPdfSentByMail();
    void settingsDialog();
};

void TestMailWindows::initTestCase()
{
    // Must come before the first save(), so that the tests write to a configuration of their own
    // and not to the user's.
    testenv::isolateConfig();
    // Also registers the mail sender that senderInstalledAtStart looks for and reportPdfSentByMail
    // goes through.
    communications::InstallCommunicationWindows();
}

void TestMailWindows::senderInstalledAtStart()
{
    QVERIFY(report::hasMailSender());
}

void TestMailWindows::viewerFetchesNothingFromOutside()
{
    // A local web server on a port picked by the system. The message's remote resources point at
    // it, so a fetch by the viewer would arrive as a connection and be counted.
    QTcpServer web;
    QVERIFY(web.listen(QHostAddress::LocalHost));
    int requests = 0;
    connect(&web, &QTcpServer::newConnection, this, [&] { ++requests; });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(web.serverPort());
    // Each element is another way to cause a request: stylesheet, script file, page background,
    // tracking picture, a picture written by script, fetch and a form. The cid: picture is the one
    // that can be answered from the letter itself.
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"%1/style.css\"><script src=\"%1/app.js\"></script></head>"
        "<body background=\"%1/back.png\"><h2>Добрый день, Иван Петрович!</h2>"
        "<p>Приглашаем Вас на выставку. <img src=\"%1/tracker.png\" width=\"1\" height=\"1\"></p>"
        "<p><img src=\"cid:logo@example.ru\"> Логотип из самого письма</p>"
        "<script>document.write('<img src=\"%1/script.png\">'); fetch('%1/fetch');</script>"
        "<form action=\"%1/submit\" method=\"post\"><input name=\"q\" value=\"1\"><input type=\"submit\"></form>"
        "<p><a href=\"https://example.ru/expo\">Подробнее о выставке</a></p></body></html>").arg(base);

    mail::MailMessage message;
    message.setFrom(QStringLiteral("expo@example.ru"), QStringLiteral("Выставка"));
    message.setTo(QStringLiteral("Иван Петров <ivan@example.ru>"));
    message.setSubject(QStringLiteral("Приглашение на выставку"));
    message.setHtmlBody(html);
    // The only attachment with a file name; the viewer's list is expected to show this one and not
    // the inline logo.
    message.addAttachment(QStringLiteral("Программа выставки.pdf"), QByteArray(2048, 'x'), QStringLiteral("application/pdf"));
    message.setDate(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // an inline picture with a content id
    QByteArray bytes = message.bytes();
    mail::MailMessage withLogo = mail::MailMessage::fromBytes(bytes);
    // Added without a name and last of all, which is what lets the search below find its headers.
    withLogo.addAttachment(QString(), pngOf(QColor(200, 40, 40)), QStringLiteral("image/png"));
    bytes = withLogo.bytes();
    // The content id is written into the raw bytes. The last image/png header belongs to the logo,
    // and inserting right before it puts the new line into the same part's header block. If the
    // header is not found, the position is -1 and the check stops the test before the insert.
    const int at = bytes.lastIndexOf("Content-Type: image/png");
    QVERIFY(at > 0);
    bytes.insert(at, "Content-Id: <logo@example.ru>\r\n");

    MailMessageView view;
    view.resize(760, 560);
    view.ShowMessage(mail::MailMessage::fromBytes(bytes));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Half a second with the event loop running, so that a delayed fetch has time to connect and
    // its newConnection signal can be delivered. Checking at once could pass simply because
    // nothing had happened yet.
    QTest::qWait(500);
    QCoreApplication::processEvents();
    QCOMPARE(requests, 0);
    QVERIFY(!web.hasPendingConnections());

    auto* body = child<QTextBrowser>(&view, "BodyView");
    QVERIFY(body->isReadOnly());
    // With both switches off the browser does not follow a link by itself; a click is left to the
    // window's own handler, which is called directly below.
    QVERIFY(!body->openLinks() && !body->openExternalLinks());
    QVERIFY(body->toPlainText().contains(QStringLiteral("Добрый день, Иван Петрович!")));
    // The script must not run, and its source must not leak into the visible text either.
    QVERIFY(!body->toPlainText().contains(QStringLiteral("document.write")));
    QCOMPARE(child<QLineEdit>(&view, "EditSubject")->text(), QStringLiteral("Приглашение на выставку"));
    QVERIFY(child<QLineEdit>(&view, "EditTo")->text().contains(QStringLiteral("Иван Петров")));
    auto* list = child<QListWidget>(&view, "AttachmentList");
    // One entry although the message has two attached parts: the inline logo belongs to the body.
    QCOMPARE(list->count(), 1);
    QVERIFY(list->item(0)->text().startsWith(QStringLiteral("Программа выставки.pdf")));
    // a link that is not http, https or mailto opens nothing and says so
    QMetaObject::invokeMethod(&view, "BodyViewAnchorClicked", Q_ARG(QUrl, QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(child<QLabel>(&view, "LabelStatus")->text().contains(QStringLiteral("не открывается")));
    testenv::grabTo(&view, QStringLiteral("mail_message_view.png"));
    // Counted again, because painting the window for the picture and handling the link could also
    // have led to a fetch.
    QCOMPARE(requests, 0);
}

void TestMailWindows::viewerOpensStoreItems()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("store"));
    QDir().mkpath(root + QStringLiteral("/Отдел продаж/Черновики"));
    // The letter is encoded in windows-1251, so finding the Russian phrase in the view also shows
    // that the charset was decoded. The id returned by the store is what OpenItem takes together
    // with the root.
    const QString id = mail::MailStore(root).add(QStringLiteral("Отдел продаж"), mail::FolderDrafts,
                                                 mail::MailMessage::fromBytes(windows1251Template()));
    MailMessageView view;
    QVERIFY(view.OpenItem(root, id));
    QVERIFY(child<QTextBrowser>(&view, "BodyView")->toPlainText().contains(QStringLiteral("приглашаем Вас на выставку")));
    QCOMPARE(child<QListWidget>(&view, "AttachmentList")->count(), 1);

    // through the property the caller sets: the user's store
    mail::MailSettings settings;
    // The property carries only an item id, so the viewer has to learn the root of the store from
    // the saved settings.
    settings.storeRoot = root;
    settings.save();
    MailMessageView byProperty;
    byProperty.setProperty("ItemId", QStringLiteral("Отдел продаж/Черновики/нет-такого.eml"));
    // An id with no letter behind it gives a message in the status line and an empty body, not a
    // crash or some other letter.
    QVERIFY(child<QLabel>(&byProperty, "LabelStatus")->text().contains(QStringLiteral("не найдено")));
    QVERIFY(child<QTextBrowser>(&byProperty, "BodyView")->toPlainText().isEmpty());
}

void TestMailWindows::composeSends()
{
    MailSink sink;
    QVERIFY2(sink.start(), qPrintable(sink.errors()));
    MailComposeDialog dialog;
    // Settings are handed over directly, so this test neither reads nor changes the stored ones.
    dialog.UseSettings(loopback(sink.port()), QString());
    dialog.SetTo(QStringLiteral("Иван Петров <ivan@example.ru>"));
    dialog.SetSubject(QStringLiteral("Приглашение в личный кабинет"));
    dialog.SetHtmlBody(QStringLiteral("<p>Здравствуйте! Ваш логин: <b>ivan</b></p>"));
    dialog.resize(760, 560);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    testenv::grabTo(&dialog, QStringLiteral("mail_compose_dialog.png"));
    // Added in the editor after SetHtmlBody, as a user would do. Finding it in the received letter
    // shows that the editor's content is sent, not the HTML that was set.
    child<QTextEdit>(&dialog, "EditBody")->append(QStringLiteral("Дописано пользователем."));
    // The click returns once the attempt is over, so the outcome can be checked on the next line
    // without waiting. On failure the status text is printed as the reason.
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonSend"), Qt::LeftButton);
    QVERIFY2(dialog.Sent(), qPrintable(child<QLabel>(&dialog, "LabelStatus")->text()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<QByteArray> got = sink.received();
    QCOMPARE(got.size(), 1);
    const mail::MailMessage m = mail::MailMessage::fromBytes(got[0]);
    QCOMPARE(m.subject(), QStringLiteral("Приглашение в личный кабинет"));
    // The envelope form: the display name entered with the address is stripped from the list of
    // recipients.
    QCOMPARE(m.recipients(), QStringList{QStringLiteral("ivan@example.ru")});
        QVERIFY2(m.htmlBody().contains(QStringLiteral("Ваш логин")), qPrintable(m.htmlBody()));
    QVERIFY(m.htmlBody().contains(QStringLiteral("Дописано пользователем.")));
    QVERIFY(m.from().contains(QStringLiteral("Отдел продаж")));
    QVERIFY(!m.hasPlainBody());
    // A Russian display name has to travel as an encoded word in the raw header. The name of the
    // charset is case-insensitive, so both spellings are accepted.
    QVERIFY2(got[0].contains("To: =?UTF-8?") || got[0].contains("To: =?utf-8?"), got[0].left(200).constData());
}

// The first row gets as far as the server, which refuses the recipient; the other two are stopped
// by the dialog, which requires exactly one valid address.
void TestMailWindows::composeRefusals_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused by the server") << QStringLiteral("gone@example.ru") << QStringLiteral("Recipient address rejected");
    QTest::newRow("two addresses") << QStringLiteral("a@example.ru, b@example.ru") << QStringLiteral("не один правильный адрес");
    QTest::newRow("no address") << QString() << QStringLiteral("не один правильный адрес");
}

void TestMailWindows::composeRefusals()
{
    QFETCH(QString, to);
    QFETCH(QString, said);
    MailSink sink;
    // The sink runs with the same refusal in every row, so the rows differ only in the address
    // entered.
    QVERIFY(sink.start({QStringLiteral("--refuse"), QStringLiteral("gone@example.ru")}));
    MailComposeDialog dialog;
    dialog.UseSettings(loopback(sink.port()), QString());
    dialog.SetTo(to);
    dialog.SetSubject(QStringLiteral("Тема"));
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonSend"), Qt::LeftButton);
    // After a refusal the window stays open with its send button enabled and the reason in the
    // status line, so the user can correct the address and try again. Nothing may have reached the
    // sink.
    QVERIFY(!dialog.Sent());
    QVERIFY(dialog.isVisible());
    const QString status = child<QLabel>(&dialog, "LabelStatus")->text();
    QVERIFY2(status.contains(said), qPrintable(status));
    QVERIFY(sink.received().isEmpty());
    QVERIFY(child<QPushButton>(&dialog, "ButtonSend")->isEnabled());
}

void TestMailWindows::reportPdfSentByMail()
{
    MailSink sink;
    QVERIFY(sink.start());
    // sendByMail is given no settings, so the sink's address has to be in the stored ones.
    loopback(sink.port()).save();

    report::Report report;
    report.loadFromText(reportfx::tdr(QStringLiteral("<p>Отчет о продажах за март</p><p>Итого: 12 500,00 руб.</p>")),
                        QStringLiteral("mail.tdr"));
    QVERIFY(report.prepareReport());

    QString attachmentShown;
    // sendByMail blocks in a modal dialog, so the user's part is queued beforehand and runs inside
    // the dialog's own event loop. Started after the call, it would come too late.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<MailComposeDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // If the dialog is not reported as the active modal widget, it is looked for among the
            // visible top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<MailComposeDialog*>(w); d && d->isVisible())
                    dialog = d;
        }
        QVERIFY(dialog);
        // Copied out now, since the dialog may be gone by the time sendByMail returns.
        attachmentShown = child<QListWidget>(dialog, "AttachmentList")->item(0)->text();
        testenv::grabTo(dialog, QStringLiteral("mail_compose_report.png"));
        dialog->SetTo(QStringLiteral("director@example.ru"));
        QTest::mouseClick(child<QPushButton>(dialog, "ButtonSend"), Qt::LeftButton);
        // A failed send leaves the dialog open. Rejecting it lets sendByMail return, so the test
        // fails on the check below and does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    QVERIFY(report::sendByMail(*report.prepared(), QStringLiteral("Продажи за март"), nullptr));
    QVERIFY(attachmentShown.startsWith(QStringLiteral("Отчет.pdf")));

    const QList<QByteArray> got = sink.received();
    QCOMPARE(got.size(), 1);
    const mail::MailMessage m = mail::MailMessage::fromBytes(got[0]);
    QCOMPARE(m.subject(), QStringLiteral("Продажи за март"));
    const QList<mail::Attachment> attachments = m.attachments();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments[0].mimeType, QStringLiteral("application/pdf"));
    // The attachment is written out and closed before reading, because the PDF helper takes a file
    // name and buffered data must be on disk by then.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("got.pdf"));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(attachments[0].data);
    f.close();
    const QList<QStringList> pages = reportfx::pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    // Comparing the text of the page shows that the attachment is this report, complete and
    // readable, and not merely something labelled as PDF.
    QVERIFY(reportfx::inOrder(pages[0], {QStringLiteral("Отчет о продажах за март"), QStringLiteral("Итого: 12 500,00 руб.")}));
}

void TestMailWindows::settingsDialog()
{
    mail::MailSettings stored = loopback(2525);
    stored.save();
    // Clears any password left in the configuration, so that the one read back later can only come
    // from this dialog.
    mail::MailSettings::setPassword(QString());
    MailSettingsDialog dialog;
    QCOMPARE(child<QLineEdit>(&dialog, "EditHost")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QSpinBox>(&dialog, "SpinPort")->value(), 2525);
    // The host is moved off this machine while encryption is still off, the combination the first
    // click must refuse.
    child<QLineEdit>(&dialog, "EditHost")->setText(QStringLiteral("smtp.example.ru"));
    child<QLineEdit>(&dialog, "EditLogin")->setText(QStringLiteral("sales"));
    QTest::keyClicks(child<QLineEdit>(&dialog, "EditPassword"), QStringLiteral("Parol-Pochty-9"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // no encryption to another computer: refused, nothing saved
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonOk"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY(child<QLabel>(&dialog, "LabelStatus")->text().contains(QStringLiteral("STARTTLS")));
    // The stored host is still the old one: a refused dialog writes none of its fields.
    QCOMPARE(mail::MailSettings::load().host, QStringLiteral("127.0.0.1"));
    QTest::qWait(50);   // the layout takes the message in
    testenv::grabTo(&dialog, QStringLiteral("mail_settings_dialog.png"));
    // The index is taken from the enum, so the entries of the box must keep the order of
    // mail::Security.
    child<QComboBox>(&dialog, "ComboSecurity")->setCurrentIndex(int(mail::Security::StartTls));
    QTest::mouseClick(child<QPushButton>(&dialog, "ButtonOk"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const mail::MailSettings saved = mail::MailSettings::load();
    QCOMPARE(saved.host, QStringLiteral("smtp.example.ru"));
    QCOMPARE(saved.security, mail::Security::StartTls);
    QCOMPARE(saved.login, QStringLiteral("sales"));
    QCOMPARE(mail::MailSettings::password(), QStringLiteral("Parol-Pochty-9"));
    // The settings file is read raw. The password has to come back through password(), yet must
    // not stand in the file as typed, whether its bytes are compared directly or read as Latin-1.
    QFile ini(reg::Registry::fileName(reg::Root::CurrentUser));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(!text.contains(QStringLiteral("Parol-Pochty-9").toUtf8()));
    QVERIFY(!QString::fromLatin1(text).contains(QStringLiteral("Parol-Pochty-9")));

    // opened again: the stored password is kept when the field stays empty
    MailSettingsDialog again;
    // The field does not show that a password is stored. Leaving it empty therefore means
    // "unchanged" when OK is pressed, and must not wipe the stored value.
    QVERIFY(child<QLineEdit>(&again, "EditPassword")->text().isEmpty());
    QTest::mouseClick(child<QPushButton>(&again, "ButtonOk"), Qt::LeftButton);
    QCOMPARE(mail::MailSettings::password(), QStringLiteral("Parol-Pochty-9"));
}

QTEST_MAIN(TestMailWindows)
#include "tst_mail_windows.moc"
