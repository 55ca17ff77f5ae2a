/*
 * Shows the deal types in a reference list that serves both for editing and for picking. PickMode
 * decides what the choice button and Enter do, while ListShape() gives the base window its table
 * and column. Each posted row also reloads the data module's shared list of types.
 */
#include "Tfrm_SelectDealType.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_SelectDealType.h"
#include <QAbstractButton>

Tfrm_SelectDealType* frm_SelectDealType = nullptr;

TReferenceListShape Tfrm_SelectDealType::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Типы сделок");
    s.SelectSql = QStringLiteral("select * from LIST_TYPE_DEAL");
    s.UpdateTable = QStringLiteral("LIST_TYPE_DEAL");
    s.KeyField = QStringLiteral("ID_TYPE_DEAL");
    s.NameField = QStringLiteral("TYPE_DEAL");
    s.Columns = {{QStringLiteral("TYPE_DEAL"), QStringLiteral("Наименование"), 300}};
    s.Search = false;
    s.ChoicePanel = true;
    // a double click closes the window as its button does; Enter chooses in pick mode
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("Новая запись");
    return s;
}

Tfrm_SelectDealType::Tfrm_SelectDealType(QWidget* Owner) : Tfrm_SelectDealType(false, Owner) {}

Tfrm_SelectDealType::Tfrm_SelectDealType(bool Pick, QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_SelectDealType>())
{
    ui->setupUi(this);
    // Slots run in connection order, so whatever BindControls() connected to the add button runs
    // before the lambda below, which then finds the resulting row.
    BindControls();
    // "Добавить": the new type stands as "..." with "Сохранить" on, to be named
    if (dxBarButton1)
        connect(dxBarButton1, &QAbstractButton::clicked, this, [this] {
            if (ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
                && ADOQuery_SELECT->state() == ado::DataSetState::Browse && m_editAllowed)
                ADOQuery_SELECT->edit();
        });
    // The mode is set after BindControls() because the caption needs ChoiceButton; without the
    // button only the flag changes.
    setPickMode(Pick);
}

Tfrm_SelectDealType::~Tfrm_SelectDealType()
{
    if (frm_SelectDealType == this)
        frm_SelectDealType = nullptr;
}

void Tfrm_SelectDealType::setPickMode(bool On)
{
    PickMode = On;
    if (ChoiceButton)
        ChoiceButton->setText(On ? QStringLiteral("Выбрать") : QStringLiteral("Закрыть"));
}

void Tfrm_SelectDealType::OnNewRow(ado::DataSet& Data)
{
    Data.fieldByName(QStringLiteral("TYPE_DEAL")).setValue(QStringLiteral("..."));
}

void Tfrm_SelectDealType::AfterRowPosted()
{
    // the other windows read the types from the data module's list
    ado::Query* shared = DataModule1->ADOQuery_LIST_TYPE_DEAL;
    if (!shared->connection())
        shared->setConnection(DataModule1->ADOConnection1);
    // An open query keeps the rows it has read, so it is closed and opened again to take in the
    // posted change.
    shared->close();
    shared->open();
}

// Outside pick mode Enter does nothing here, although the shape enables the gesture.
void Tfrm_SelectDealType::OnEnterOnRow()
{
    if (PickMode)
        ChooseClick();
}

void Tfrm_SelectDealType::ChooseClick()
{
    // SelectedTypeId is set in both modes, but only pick mode reports it through a modal result.
    const bool row = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty();
    SelectedTypeId = row ? ADOQuery_SELECT->fieldByName(Shape().KeyField).asInteger() : 0;
    if (PickMode)
        done(row ? QDialog::Accepted : 2);
    else
        close();
}
