#pragma once
// What the list pages of the deal card share: the page's list of the deal's rows, its
// grid and tool bar, the read-only bar, and the commands every page has (save, reload,
// recycle bin, export, column chooser, grouping, the in-place edit check).
#include <QString>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Column; class TableView; }

class TDealCardTab : public QWidget {
    Q_OBJECT
public:
    explicit TDealCardTab(QWidget* Parent = nullptr);
    ~TDealCardTab() override;

    // The deal row was opened (or opened again): the list's text is rebuilt and the
    // list closed; the page opens it when it is shown. DealEditable: the user may edit
    // the deal.
    virtual void DealOpened(int DealId, int CompanyId, bool DealEditable);
    // The user's edit right on the deal, after each load or save of the deal row: the
    // commands that follow it.
    virtual void RightsChanged(bool DealEditable);
    // The card was shown (not in design mode): the custom-field columns of the page's
    // module are added (once), the stored column layout restored, grouping turned off.
    virtual void CardShown();
    // The card closes: the column layout stored (errors ignored).
    void StoreLayout();
    // a list that could not be opened, said in the message window
    void ShowListError(const std::exception& Error);
    // The card closes: a row being edited is posted; false (said) keeps the card open.
    bool PostPending();
    // The page was shown: the list is opened unless it is open already.
    virtual void PageShown();

    ado::Query* List = nullptr;
    ado::DataSource* Source = nullptr;
    grid::TableView* View = nullptr;
    QToolBar* Bar = nullptr;
    QLabel* ReadOnlyBar = nullptr;   // none on the files page
    QLabel* EmptyLabel = nullptr;
    QMenu* PopupMenu = nullptr;

    QAction* SaveButton = nullptr;
    QAction* RefreshButton = nullptr;
    QAction* TrashButton = nullptr;
    QAction* ExportButton = nullptr;

    int DealId() const { return m_dealId; }
    int CompanyId() const { return m_companyId; }
    bool DealEditable() const { return m_dealEditable; }

    // the focused row's value of Field (invalid when no row is focused)
    QVariant FocusedValue(const QString& Field) const;
    int FocusedKey() const;

    // the commands every page has
    bool SaveRow();                          // edit and post; a failure says SaveMessage + the reason
    void TrashRow();                         // "В корзину"
    void ExportList();
    void ChooseColumns();
    bool EditAllowed();                      // the in-place check of the focused row
    // a pending edit offered for saving with Question
    void OfferSave(const QString& Question);

protected:
    // Sets the page up from its form: the list on UpdateTable/Key, the grid put where
    // Placeholder stands, the empty text under it.
    void SetupPage(QToolBar* ToolBar, QWidget* Placeholder, grid::TableView* GridView, QLabel* ReadOnly,
                   const QString& UpdateTable, const QString& Key, const QString& EmptyText);
    QAction* AddCommand(const char* Name, const QString& Caption, std::function<void()> Handler);
    grid::Column* AddColumn(const char* Field, const QString& Caption, bool Visible, const QString& Alternate = {},
                            const char* Name = nullptr);
    // the text of the list Target (module base SELECT + read filter + the deal
    // condition); Target is marked read-only
    QString ModuleListSql(int Module, const QString& DealCondition, ado::Query* Target) const;
    // Keys of a list that adds and opens rows: Insert adds while Add is enabled, Enter and
    // a double click open, Delete sends to the recycle bin while that is enabled; Enter
    // in a cell editor saves.
    void BindListKeys(QAction* Add, std::function<void()> AddRow, std::function<void()> OpenRow);
    void SaveOnEnterInEditor();
    // A lookup column filled from its list, the list read again first (errors ignored).
    struct TLookupColumn {
        ado::Query* List;
        const char* Field;
        const char* Key;
        const char* Text;
    };
    void ReopenLookupColumns(std::initializer_list<TLookupColumn> Lookups);
    // the lookups a page reopens whenever its list opens
    virtual void ReopenLookups() {}
    // the items of a lookup column from List's Key and Text
    static void FillLookupColumn(grid::TableView* View, const QString& Field, ado::DataSet* List, const QString& Key,
                                 const QString& Text);
    void OpenList();
    void UpdateEmptyLabel();

    int Module = 0;                          // rights, recycle bin, custom-field columns
    int TrashRightModule = 0;                // whose SEND_TRASH enables "В корзину" (0: Module)
    QString CustomFieldsMessage;             // said when the custom-field columns fail
    QString LayoutName;                      // "2_card_deal" ...
    QString KeyField;
    QString SaveMessage = QStringLiteral("Ошибка  сохранения: ");
    QString ExportFile;
    QString ChooserTitle;

private:
    int m_dealId = 0;
    int m_companyId = 0;
    bool m_dealEditable = false;
    bool m_customColumns = false;
};

int DealTabUserId();
int DealTabGroupId();
