#pragma once
// The reference-list window "Список значений": the ID / NAME rows of any list, given by
// its SELECT. Rows are added, changed and deleted in place (with USE_SPR) in the list's
// own table; "Выбрать" hands the current row's NAME to the caller's controls and field.
#include "TReferenceListWindow.h"
#include "ado/DataSet.h"
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace Ui { class Tfrm_ShowSpr; }

class Tfrm_ShowSpr : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(QString SqlText MEMBER SqlText)
public:
    explicit Tfrm_ShowSpr(QWidget* Owner = nullptr);
    ~Tfrm_ShowSpr() override;
    static TReferenceListShape ListShape();

    // --- set by the caller before the window is shown ---
    // (a caller that opens the window by its class name hands TargetEdit, or the field
    // name TargetField of TargetFieldDataSet, as properties instead)
    QString SqlText;                          // the list's SELECT (columns ID and NAME)
    QPointer<QWidget> TargetControl;          // receives the chosen NAME as text
    QPointer<QWidget> TargetControl2;         // receives the chosen NAME as text
    std::optional<ado::Field> TargetField;    // receives the chosen NAME as value
    QPointer<ado::DataSet> TargetDataSet;     // put into edit state before the value is written

    // The table a list's rows are written to: the TABLE_NAME of the list registered with
    // this SELECT, else the one table of a plain "SELECT * FROM <table>" (an ORDER BY of
    // plain columns allowed); either must be a plain name. Empty: the list is read-only.
    static QString WriteTableOf(const QString& SqlText);
    // the table this showing writes to (empty: read-only)
    QString WriteTable() const { return m_table; }

    // "Выбрать" (does nothing while it is disabled; a double click and Enter on a row
    // choose in any case)
    void ToolButton1Click();
    Q_INVOKABLE void ChooseClick() override;

    std::unique_ptr<Ui::Tfrm_ShowSpr> ui;

protected:
    void showEvent(QShowEvent* event) override;
    void ApplyGate(bool Allowed) override;
    void CheckRow(ado::DataSet& Data) override;
    void WriteChoice() override;

private:
    void PrepareList();
    QString m_table;
    bool m_prepared = false;
};

extern Tfrm_ShowSpr* frm_ShowSpr;

namespace admin {
// installs the administration subsystem's entry points into the core's neighbour
// services, and the list window's hook
void InstallAdminServices();
}
