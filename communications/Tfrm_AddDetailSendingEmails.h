#pragma once
// "СОСТАВ РАССЫЛКИ": the recipients of one mailing beside the addresses that may still be
// added: the e-mail addresses of the counterparties (and their contact persons) that the
// user may read and that are not recipients yet. Every move is stored at once.
#include <QDialog>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Ui { class Tfrm_AddDetailSendingEmails; }
namespace ado { class Query; class DataSource; }
namespace grid { class Grid; class TableView; class Column; }
class QAction;
class QUrl;

class Tfrm_AddDetailSendingEmails : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int MailingId MEMBER MailingId)
public:
    explicit Tfrm_AddDetailSendingEmails(QWidget* Owner = nullptr);
    ~Tfrm_AddDetailSendingEmails() override;

    std::unique_ptr<Ui::Tfrm_AddDetailSendingEmails> ui;
    int MailingId = 0;
    // the candidates' SELECT without conditions (the recipient filter builds on it)
    QString CandidatesBaseSql;
    ado::Query* ADOQuery_SELECT1 = nullptr;    // recipients
    ado::Query* ADOQuery_SELECT2 = nullptr;    // candidates
    grid::TableView* dxDBGrid1DBTableView1 = nullptr;   // recipients
    grid::TableView* dxDBGrid2DBTableView1 = nullptr;   // candidates
    QAction* dxBarButton1 = nullptr;     // "Выбрать всех"
    QAction* ToolButton5 = nullptr;      // candidate's counterparty
    QAction* dxBarButton8 = nullptr;     // candidate's contact person
    QAction* ToolButton7 = nullptr;      // "Стандартный фильтр"
    QAction* dxBarButton7 = nullptr;     // "Поля списка"
    QAction* dxBarButton3 = nullptr;     // candidates reloaded
    QAction* dxBarButton11 = nullptr;    // candidates' group-by box
    QAction* dxBarButton2 = nullptr;     // "Отменить всех"
    QAction* ToolButton13 = nullptr;     // recipient's counterparty
    QAction* dxBarButton9 = nullptr;     // recipient's contact person
    QAction* dxBarButton6 = nullptr;     // recipients reloaded
    QAction* dxBarButton10 = nullptr;    // recipients' group-by box

    static const QString LayoutKey;      // the candidate grid's layout in the user's registry
    static const QString LayoutView;

    // Opens the candidates: the base, the user's counterparty read filter, then the
    // conditions given (Conditions: " AND ..." texts with their parameters), then the
    // addresses that are not recipients yet.
    void LoadCandidates(const QString& Conditions = QString(), const QVariantMap& Parameters = QVariantMap());
    // the address as a mailto link, encoded
    static QUrl MailtoUrl(const QString& Address);
    // what a click on an address opens (the desktop's mail program; tests replace it)
    static std::function<void(const QUrl&)> OpenLink;

public Q_SLOTS:
    void FormShow();
    void ToolButton1Click();     // add the focused candidate
    void ToolButton2Click();     // remove the focused recipient
    void ToolButton3Click();     // add every candidate shown
    void ToolButton4Click();     // remove every recipient shown
    void ToolButton5Click();
    void ToolButton13Click();
    void dxBarButton8Click();
    void dxBarButton9Click();
    void ToolButton7Click();
    void dxBarButton7Click();
    void dxBarButton3Click();
    void dxBarButton6Click();
    void dxBarButton10Click();
    void dxBarButton11Click();
    void CheckBox_filtrClick();
    void ToolButton45Click();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void ReopenRecipients();
    void ReopenCandidatesKeeping();
    int FocusedId(grid::TableView* View, const char* Field) const;
    void OpenContactOf(grid::TableView* View);
    void OpenCompanyOf(grid::TableView* View, ado::DataSource* Source);
    QList<int> ShownIds(grid::TableView* View, const char* Field) const;
    ado::DataSource* m_recipientsSource = nullptr;
    ado::DataSource* m_candidatesSource = nullptr;
    QString m_candidateConditions;
    QVariantMap m_candidateParameters;
    bool m_closed = false;
};

extern Tfrm_AddDetailSendingEmails* frm_AddDetailSendingEmails;
