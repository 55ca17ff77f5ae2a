#pragma once
// The shape the account and budget-article windows share: one table of sections and
// subsections (RAZDEL names the parent row, -1 a top-level one) shown as the tree
// cxDBTreeList1 and edited in place, a note memo under it, the bar "Управление
// списком" ("Создать" with "Раздел" and "Подраздел", "Сохранить", "Обновить",
// "Удалить"), the USE_SPR gate, and the picker mode: with a TargetQuery the list is
// read-only and "Выбрать" (a double click, Enter) reopens the caller's query with the
// chosen key as its parameter.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QAction;
class QMenu;
class QPlainTextEdit;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
namespace ado { class DataSet; class Query; }

struct TMoneyTreeShape {
    enum class Kind { Text, Currency, Number, Date };
    struct Column { QString Field; QString Caption; Kind Type = Kind::Text; int Width = 120; };
    QString Caption;
    QString Table;
    QString KeyField;
    QString NoteField;
    QList<Column> Columns;        // the first is the name
    QString UsageSql;             // a row of LIST_MANYS using :KEY; empty: no check
    QString UsageRefusal;
    bool CreateInPopup = false;   // the tree's menu offers "Создать" too
};

class TMoneyTreeWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* TargetQuery READ targetQuery WRITE setTargetQuery)
public:
    ~TMoneyTreeWindow() override;

    QPointer<ado::DataSet> TargetQuery;   // the caller's query that receives the choice
    ado::Query* ADOQuery1 = nullptr;
    ado::Query* ADOQuery_SELECT_VALUTA = nullptr;   // the currencies (accounts only)
    QTreeView* cxDBTreeList1 = nullptr;
    QStandardItemModel* Model = nullptr;
    QPlainTextEdit* MemoNote = nullptr;
    QAbstractButton* BarButton_save = nullptr;
    QAbstractButton* ButtonCreate = nullptr;
    QAbstractButton* ButtonRefresh = nullptr;
    QAbstractButton* ButtonDelete = nullptr;
    QAbstractButton* ButtonSelect = nullptr;
    QAction* dxBarButtonRazdel = nullptr;      // "Раздел"
    QAction* dxBarButtonPodrazdel = nullptr;   // "Подраздел"
    QMenu* PopupMenu1 = nullptr;

    const TMoneyTreeShape& Shape() const { return m_shape; }
    // the key of the focused node (0: none)
    int FocusedKey() const;
    bool FocusKey(int Key);
    bool EditAllowed() const { return m_editAllowed; }

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void AddSection();      // "Раздел": beside the focused row
    Q_INVOKABLE void AddSubsection();   // "Подраздел": under the focused row
    Q_INVOKABLE bool SaveClick();       // "Сохранить"; false: failed (said)
    Q_INVOKABLE void RefreshClick();    // "Обновить"
    Q_INVOKABLE void DeleteClick();     // "Удалить"
    Q_INVOKABLE void ChooseClick();     // "Выбрать"

protected:
    TMoneyTreeWindow(TMoneyTreeShape Shape, QWidget* Owner);
    // after the member's setupUi: finds the named controls and builds the tree
    void BindControls();
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* targetQuery() const;
    void setTargetQuery(QObject* o);
    void Rebuild();
    void AddNode(int Parent);
    void ItemChanged(QStandardItem* Item);
    void CurrentChanged();
    void UpdateSaveButton();
    bool Pending() const;
    TMoneyTreeShape m_shape;
    bool m_editAllowed = true;
    bool m_building = false;
    bool m_shown = false;
    bool m_closing = false;
};
