#pragma once
// The shape the phone and e-mail pickers share: a counterparty's channel rows in an
// editable grid with "Добавить" / "Сохранить" / "Обновить", the owner column (the
// counterparty's contact persons), "Выбрать" (ToolButton1), and the choice handed to
// the caller by PickMode. Every write asks the counterparty's edit right first.
#include <QDialog>
#include <QPointer>

namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Column; class TableView; }
class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

class TChannelPicker : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QString TargetField MEMBER TargetField)
    Q_PROPERTY(QObject* TargetFieldDataSet MEMBER TargetFieldDataSet)
public:
    int CompanyId = 0;
    int PickMode = 0;
    // mode 5: the caller's field (name) of its dataset, already in edit
    QString TargetField;
    QObject* TargetFieldDataSet = nullptr;

    ado::Query* ADOQuery1 = nullptr;          // the counterparty's rows
    ado::DataSource* DataSource1 = nullptr;
    ado::Query* ADOQuery_contact_man = nullptr;   // the owner column's choices
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QToolBar* dxBarManager1Bar1 = nullptr;    // "Управление списком"
    QAction* dxBarButtonAdd = nullptr;
    QAction* dxBarButtonSave = nullptr;
    QAction* dxBarButtonRefresh = nullptr;
    QToolButton* ToolButton1 = nullptr;       // "Выбрать"
    QLabel* Label_empty = nullptr;

    // the choice for the current row, as PickMode says; false when it stays open
    bool Choose();
    void AddClick();
    bool SaveClick();        // posts the current row; false when it failed
    void RefreshClick();

protected:
    struct Shape {
        QString Table, KeyField, CompanyField, ValueField;
        QString SelectSql;        // with :id_company
        QString EmptyText;
        QString PersonCardClass;  // the card's class, reached through its global pointer
        QString CardReopen;       // the card's handler that reads its list of this channel again
        bool PostNewRowAtOnce = false;
        QStringList PostAtOnceFields;   // a change of these is posted when picked
    };
    explicit TChannelPicker(QWidget* Owner);
    ~TChannelPicker() override;
    // the shared parts in place of the designed grid placeholder
    void Build(const Shape& Shape, QWidget* Grid, QVBoxLayout* Layout, QWidget* BottomPanel);

    // what a mode other than 0/1 does with the chosen row; false: nothing for this mode
    virtual bool ChooseIntoCaller(int Mode, QString& Error) = 0;
    QVariant CurrentValue(const QString& Field) const;
    bool WriteTargetField(const QVariant& Value);

    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormShow();
    bool EditAllowed();
    bool BindToOpenCard(QString& Error);
    void UpdateEmptyText();
    bool ConfirmPending();

    Shape m_shape;
};
