/*
 * Fills a read-only dialog with one stored message. SetItemId takes the store root from the user's
 * settings and hands over to OpenItem, which reads the message and passes it to ShowMessage; a
 * caller that already has a message starts there. ShowMessage puts the inline pictures into the
 * document before the HTML, because the HTML refers to them. Failures on this path end in
 * ShowError.
 */
#include "MailMessageView.h"
#include "mail/MailError.h"
#include "mail/MailMessage.h"
#include "mail/MailSettings.h"
#include "mail/MailStore.h"
#include "ui_MailMessageView.h"
#include <QDesktopServices>
#include <QImage>
#include <QLocale>
#include <QTextDocument>
#include <QUrl>

namespace {

// A document that loads only the message's own inline pictures (cid:), never a file
// or anything from the network.
class MessageDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;
    QHash<QString, QByteArray> Inline;   // content id -> picture bytes

protected:
    // The base class is not called for what is not found here, since it would pass the request on
    // to the parent browser. For cid:logo@x the path is logo@x, the key ShowMessage stored; an
    // undecodable picture counts as missing.
    QVariant loadResource(int Type, const QUrl& Name) override
    {
        if (Type == QTextDocument::ImageResource && Name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0) {
            const auto it = Inline.constFind(Name.path());
            if (it != Inline.constEnd()) {
                QImage image;
                if (image.loadFromData(*it))
                    return image;
            }
        }
        return {};
    }
};

} // namespace

MailMessageView::MailMessageView(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::MailMessageView>())
{
    ui->setupUi(this);
    // ShowMessage casts the view's document back to MessageDocument without a check, so no other
    // document may be set. The parent frees it, as setDocument takes no ownership.
    ui->BodyView->setDocument(new MessageDocument(ui->BodyView));
    // With this off the browser does not follow a link itself but still emits anchorClicked, so
    // BodyViewAnchorClicked decides.
    ui->BodyView->setOpenLinks(false);
    ui->BodyView->setOpenExternalLinks(false);
    connect(ui->BodyView, &QTextBrowser::anchorClicked, this, &MailMessageView::BodyViewAnchorClicked);
    connect(ui->ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
}

MailMessageView::~MailMessageView() = default;

void MailMessageView::ShowMessage(const mail::MailMessage& Message)
{
    ui->LabelStatus->clear();
    ui->LabelStatus->setStyleSheet(QString());
    ui->EditFrom->setText(Message.from());
    ui->EditTo->setText(Message.to());
    const QDateTime date = Message.date();
    ui->EditDate->setText(date.isValid() ? QLocale(QLocale::Russian).toString(date.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"))
                                         : QString());
    ui->EditSubject->setText(Message.subject());
    setWindowTitle(Message.subject().isEmpty() ? QStringLiteral("Письмо") : Message.subject());

    auto* document = static_cast<MessageDocument*>(ui->BodyView->document());
    document->Inline.clear();
    ui->AttachmentList->clear();
    for (const mail::Attachment& a : Message.attachments()) {
        // One attachment may be both: an inline picture with a file name is also listed.
        if (!a.contentId.isEmpty())
            document->Inline.insert(a.contentId, a.data);
        if (!a.fileName.isEmpty())
            ui->AttachmentList->addItem(QStringLiteral("%1 (%2)").arg(a.fileName, SizeText(a.data.size())));
    }
    ui->LabelAttachments->setVisible(ui->AttachmentList->count() > 0);
    ui->AttachmentList->setVisible(ui->AttachmentList->count() > 0);
    try {
        if (Message.hasHtmlBody())
            ui->BodyView->setHtml(Message.htmlBody());
        else
            ui->BodyView->setPlainText(Message.plainBody());
    } catch (const mail::Error& e) {
        ShowError(e.message());
    }
}

bool MailMessageView::OpenItem(const QString& StoreRoot, const QString& Id)
{
    // Kept before reading, so ItemId() names the requested message even when it cannot be read.
    m_itemId = Id;
    try {
        ShowMessage(mail::MailStore(StoreRoot).item(Id));
        return true;
    } catch (const mail::Error& e) {
        ShowError(e.message());
        return false;
    }
}

void MailMessageView::SetItemId(const QString& Id)
{
    QString root;
    try {
        root = mail::MailSettings::load().storeRoot;
    } catch (const std::exception& e) {
        m_itemId = Id;
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    OpenItem(root, Id);
}

// Steps are powers of 1024: 1023 gives "1023 Б", 1536 gives "1,5 КБ", 1572864 gives "1,5 МБ". The
// fixed locale keeps the decimal comma whatever the system's locale is.
QString MailMessageView::SizeText(qsizetype Bytes)
{
    const QLocale russian(QLocale::Russian);
    if (Bytes < 1024)
        return QStringLiteral("%1 Б").arg(Bytes);
    if (Bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(russian.toString(double(Bytes) / 1024, 'f', 1));
    return QStringLiteral("%1 МБ").arg(russian.toString(double(Bytes) / (1024 * 1024), 'f', 1));
}

void MailMessageView::BodyViewAnchorClicked(const QUrl& Link)
{
    const QString scheme = Link.scheme().toLower();
    // Relative links and #anchors have an empty scheme, so they end in the status line too.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(Link);
        return;
    }
    ui->LabelStatus->setText(QStringLiteral("Такая ссылка не открывается: %1").arg(Link.toDisplayString()));
}

void MailMessageView::ShowError(const QString& Text)
{
    ui->BodyView->clear();
    ui->LabelStatus->setStyleSheet(QStringLiteral("color: #b00020;"));
    ui->LabelStatus->setText(Text);
}
