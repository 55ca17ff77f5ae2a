#pragma once
// The units of measure of the classifier as a tree of groups and units, read-only.
// Choosing (the button, a double click, Enter) writes the unit's symbol into
// UnitNameField and its UNITID into UnitIdField of the caller's FieldsDataSet (which
// the caller has put into edit; never posted here) and closes with result 1. The
// symbol written is the stored one: the national symbol for types 1 and 2, the
// international one for the others. A group row may be chosen: the caller checks.
#include <QDialog>
#include <QPointer>
#include <memory>

class QModelIndex;
class QStandardItemModel;
class QTreeView;
namespace Ui { class Tfrm_SelectListUnitcodes; }
namespace ado { class DataSet; class Query; }

class Tfrm_SelectListUnitcodes : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* FieldsDataSet READ fieldsDataSet WRITE setFieldsDataSet)
    Q_PROPERTY(QString UnitNameField MEMBER UnitNameField)
    Q_PROPERTY(QString UnitIdField MEMBER UnitIdField)
public:
    explicit Tfrm_SelectListUnitcodes(QWidget* Owner = nullptr);
    ~Tfrm_SelectListUnitcodes() override;
    std::unique_ptr<Ui::Tfrm_SelectListUnitcodes> ui;

    QPointer<ado::DataSet> FieldsDataSet;
    QString UnitNameField;   // := the unit's symbol (none: empty)
    QString UnitIdField;     // its value focused on show; := the unit's UNITID (none: empty)

    ado::Query* ADOQuery_SELECT = nullptr;        // the units
    ado::Query* ADOQueryUnitTypes = nullptr;      // the unit types
    QTreeView* cxDBTreeList1 = nullptr;
    QStandardItemModel* Model = nullptr;

    // exponents written with "^" as superscript characters: "м^2" -> "м²"
    static QString ToSuperscriptSymbols(const QString& Symbol);

    Q_INVOKABLE void FormShow();
    // "Выбрать"
    Q_INVOKABLE void ToolButton1Click();
    // the keyword: the rows whose name or national symbol holds it, literally
    void ButtonEdit_findPropertiesChange(const QString& Text);
    // the UNITID of the focused row (0: none)
    int FocusedUnitId() const;
    // rows the tree shows
    int VisibleRowCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* fieldsDataSet() const;
    void setFieldsDataSet(QObject* o);
    void Rebuild(const QString& Keyword);
    bool Locate(int UnitId);
    void OnCurrentChanged(const QModelIndex& Current);
    bool m_shown = false;
};

extern Tfrm_SelectListUnitcodes* frm_SelectListUnitcodes;
