#pragma once
// The task card "ЗАДАЧА": one task, the current row of the task list that opened it,
// changed in place. The card owns no query of the task: its editors are bound to the
// caller's data source and it saves by posting the caller's dataset, whose own
// reactions carry the task rules. Its detail lists (contact persons, the two users,
// the counterparty's channels, web site and city) follow the caller's current row.
//
// Caller protocol (TDataModule1::OpenTaskCard): create with no owner into
// frm_TaskDescript, set CallerDataSource, CallerDataSet and CallerView, show modally,
// delete. Design mode (card form 4) binds nothing and runs no query.
//
// Split by topic: Tfrm_TaskDescript.cpp (show, save, close), _Rights.cpp (rights
// display, hot mark, moves), _Commands.cpp (hand-over, reschedule, new task),
// _Links.cpp (counterparty, people, project, deal, local time), _Channels.cpp (the five
// channel lists), _Pages.cpp (the pages other than "ОБЩЕЕ").
#include "CardForms.h"
#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

namespace Ui { class Tfrm_TaskDescript; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class TableView; }
namespace layout { class DataEditor; class LayoutControl; }
class QAction;
class QComboBox;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class TTaskCardPage;

class Tfrm_TaskDescript : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* CallerDataSource READ callerDataSource WRITE setCallerDataSource)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(QObject* CallerView READ callerView WRITE setCallerView)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
public:
    explicit Tfrm_TaskDescript(QWidget* Owner = nullptr);
    ~Tfrm_TaskDescript() override;
    std::unique_ptr<Ui::Tfrm_TaskDescript> ui;

    // --- public fields, set by the opener ---
    QPointer<ado::DataSource> CallerDataSource;
    QPointer<ado::DataSet> CallerDataSet;       // the update dataset (ADOQuery_UPD)
    QPointer<QObject> CallerView;               // grid view whose focused row Prev/Next move (may be null)

    // --- the pages: 0 "ОБЩЕЕ" .. 5 "ПРИМЕЧАНИЯ" (empty containers with a QVBoxLayout) ---
    QWidget* PageGeneral = nullptr;
    QWidget* PageAddFields = nullptr;
    QWidget* PageHistory = nullptr;
    QWidget* PageScripts = nullptr;
    QWidget* PageFiles = nullptr;
    QWidget* PageNotes = nullptr;
    void RegisterPage(TTaskCardPage* Page);
    void SelectPage(int Index);

    // --- the caller's current row ---
    int TaskId() const;          // ID_CONTACT, 0 none
    int CompanyId() const;       // ID_COMPANY
    int ContactManId() const;    // ID_CONTACT_MAN
    QVariant RowValue(const QString& Column) const;   // invalid when there is no row
    // the last rights display's answer
    bool Editable() const { return m_editable; }
    bool OpenDealOnClose = false;

    // --- detail lists (masters: the caller's row) ---
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;     // the counterparty's persons (+ the task's own)
    ado::Query* ADOQuery_MANAGER = nullptr;         // executor
    ado::Query* ADOQuery_MANAGER_EXE = nullptr;     // assigner
    ado::Query* ADOQuery_WEB = nullptr;             // URL_COMPANY
    ado::Query* ADOQuery_CITY = nullptr;            // the counterparty's CITY
    std::optional<int> CompanyTimeZoneOffset;      // its city's zone (CityTimeZoneOffset), none when unknown
    ado::Query* ADOQuery_TELEPHONES = nullptr;
    ado::Query* ADOQuery_TIP_TELEPHONES = nullptr;
    ado::Query* ADOQuery_EMAIL = nullptr;
    ado::Query* ADOQuery_SKYPE = nullptr;
    ado::Query* ADOQuery_ICQ = nullptr;
    ado::Query* ADOQuery_ADD_COMMUNICATION = nullptr;
    QTimer* TimerCompanyTime = nullptr;

    // One channel list with its bar.
    struct TChannel {
        QString Name;   // phones, emails, skype, icq, other
        ado::Query* List = nullptr;
        grid::TableView* View = nullptr;
        QToolBar* Bar = nullptr;
        QAction* AddButton = nullptr;
        QAction* SaveButton = nullptr;
        QAction* RefreshButton = nullptr;
        QAction* DeleteButton = nullptr;
        QAction* ExtraButton = nullptr;   // "Набрать" / "Написать"
    };
    TChannel* Channel(const QString& Name);
    QList<grid::TableView*> ChannelViews() const;

    // the local time of a counterparty whose city is Offset hours from UTC
    static QTime CompanyLocalTime(const QDateTime& UtcNow, int Offset);

    // --- handlers ---
    void FormShow();
    Q_INVOKABLE void ApplyRightsDisplay();   // algorithm of the rights display (show and callers' after-scroll)
    bool ToolButton1_SAVEClick();            // "Сохранить и закрыть"; false: the post failed
    void dxBarButton5Click();                // "Поручить"
    void dxBarButton4Click();                // "Перенести"
    void dxBarButton32Click();               // "Создать новую"
    void PriorClick();                       // "Предыдущий"
    void NextClick();                        // "Следующий"
    void TypeCaptionClick();                 // the hot mark
    void CompanyButtonClick();               // the counterparty card
    void ContactCardClick();                 // "Карточка контактного лица"
    void CallUser(bool Executor);
    void WriteUser(bool Executor);
    void RetimeHistoryClick();               // "Показать историю переносов"
    void StandardAnswerClick();              // "Стандартный ответ"
    void ProjectPickClick();                 // "Выбрать проект"
    void ProjectCardClick();                 // "Карточка проекта"
    void ToDealClick();                      // "Преобразовать в сделку"
    void OpenDealClick();                    // "Открыть сделку"
    void WebRefreshClick();
    void TimerCompanyTimeTimer();
    void ChannelAdd(TChannel& C);
    void ChannelSave(TChannel& C);
    void ChannelRefresh(TChannel& C);
    void ChannelDelete(TChannel& C);
    void DialClick();
    void WriteClick();

    QObject* callerDataSource() const;
    void setCallerDataSource(QObject* Source);
    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    QObject* callerView() const { return CallerView.data(); }
    void setCallerView(QObject* View) { CallerView = View; }
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

Q_SIGNALS:
    void pageShown(int Index);
    void rowChanged();
    void rightsApplied(bool Editable);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void BuildMenu();
    void BuildEditors();
    void BuildDetails();
    void BuildChannels();
    void BuildPages();                  // the pages other than "ОБЩЕЕ" (Tfrm_TaskDescript_Pages.cpp)
    void BindEditors();
    void OpenDetails();
    void CallerRowChanged();
    void FillLookup(QComboBox* Box, ado::DataSet* List, const QString& Key, const QString& Text);
    void ShowLookupValues();
    void LookupChosen(QComboBox* Box, const QString& Column);
    void ShowHotMark();
    void ColourState();
    void ShowRetimeBorder();
    void ApplyDesignMode();
    bool SaveRow(bool& Failed);          // Edit+Post of the update dataset with the main list's after-scroll detached
    bool AskSaveBeforeCommand();         // "Сохранить изменения в текущей задаче ?"
    bool CloseQuery();                   // the close question; false keeps the card open
    bool FormClose(QString& Error);      // pending posts; false keeps the card open
    void MoveCallerView(int Step);
    bool SaveEnabled() const;
    QPlainTextEdit* memo(const char* Name) const;   // DBMemo_cel, DBMemo_rezul

    layout::LayoutControl* dxLayoutControl1 = nullptr;
    layout::DataEditor* DBButtonEdit_company = nullptr;
    layout::DataEditor* DBHyperLinkEdit_web = nullptr;
    layout::DataEditor* DBDateEdit_start = nullptr;
    layout::DataEditor* DBDateEdit_finish = nullptr;
    layout::DataEditor* DBEdit_project = nullptr;
    layout::DataEditor* DBEdit_step_n = nullptr;
    layout::DataEditor* DBEdit_step = nullptr;
    layout::DataEditor* DBEdit_retime = nullptr;
    layout::DataEditor* DBMemo_cel = nullptr;
    layout::DataEditor* DBMemo_rezul = nullptr;
    QAction* ActionPrior = nullptr;
    QAction* ActionNext = nullptr;
    std::vector<std::unique_ptr<TChannel>> m_channels;
    std::vector<TTaskCardPage*> m_pages;
    bool m_editable = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_showingRow = false;
    bool m_closingAfterCommand = false;
};

extern Tfrm_TaskDescript* frm_TaskDescript;
