#pragma once
// The discount types: a name and a percent. Opened as a picker: "Выбрать" (also a
// double click or Enter on a row) writes the chosen discount into the caller's editors
// (NameEdit, PercentEdit) and its goods line's fields (NameField and PercentField of
// FieldsDataSet, which the caller has put into edit; never posted here), then closes.
// The close box writes nothing. Adding, deleting and editing need USE_SPR; picking
// does not.
#include "TReferenceListWindow.h"
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_ListDescauntTovar; }

class Tfrm_ListDescauntTovar : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(QObject* FieldsDataSet READ fieldsDataSet WRITE setFieldsDataSet)
    Q_PROPERTY(QString NameField MEMBER NameField)
    Q_PROPERTY(QString PercentField MEMBER PercentField)
    Q_PROPERTY(QObject* NameEdit READ nameEdit WRITE setNameEdit)
    Q_PROPERTY(QObject* PercentEdit READ percentEdit WRITE setPercentEdit)
public:
    explicit Tfrm_ListDescauntTovar(QWidget* Owner = nullptr);
    ~Tfrm_ListDescauntTovar() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListDescauntTovar> ui;

    QPointer<ado::DataSet> FieldsDataSet;
    QString NameField;                 // a field of FieldsDataSet := the name
    QString PercentField;              // a field of FieldsDataSet := the percent
    QPointer<QWidget> NameEdit;        // its text := the name
    QPointer<QWidget> PercentEdit;     // its text := the percent

    // "Выбрать"
    Q_INVOKABLE void ChooseClick() override;

protected:
    void CheckRow(ado::DataSet& Data) override;
    void OnDoubleClick() override { ChooseClick(); }
    void OnEnterOnRow() override { ChooseClick(); }

private:
    QObject* fieldsDataSet() const;
    void setFieldsDataSet(QObject* o);
    QObject* nameEdit() const { return NameEdit.data(); }
    void setNameEdit(QObject* o) { NameEdit = qobject_cast<QWidget*>(o); }
    QObject* percentEdit() const { return PercentEdit.data(); }
    void setPercentEdit(QObject* o) { PercentEdit = qobject_cast<QWidget*>(o); }
};
