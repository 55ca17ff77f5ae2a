#pragma once
// A stored e-mail message shown read-only: its headers, its HTML or plain text and
// the names of its attachments. Nothing is fetched from outside: remote pictures,
// style sheets and scripts stay unloaded, forms are never submitted; a link opens
// (http, https and mailto only) when the user clicks it.
#include <QDialog>
#include <memory>

namespace Ui { class MailMessageView; }
namespace mail { class MailMessage; }
class QUrl;

class MailMessageView : public QDialog {
    Q_OBJECT
    // setting it opens that message of the user's message store
    Q_PROPERTY(QString ItemId READ ItemId WRITE SetItemId)
public:
    explicit MailMessageView(QWidget* Owner = nullptr);
    ~MailMessageView() override;

    void ShowMessage(const mail::MailMessage& Message);
    // a message of the store under StoreRoot by its id; false (said in the window) when
    // it cannot be read
    bool OpenItem(const QString& StoreRoot, const QString& Id);
    QString ItemId() const { return m_itemId; }
    void SetItemId(const QString& Id);
    // an attachment's size as the mail windows show it ("2,0 КБ")
    static QString SizeText(qsizetype Bytes);

private Q_SLOTS:
    void BodyViewAnchorClicked(const QUrl& Link);

private:
    void ShowError(const QString& Text);
    std::unique_ptr<Ui::MailMessageView> ui;
    QString m_itemId;
};
