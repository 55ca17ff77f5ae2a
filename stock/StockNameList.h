#pragma once
// The shape the warehouse module's small name lists share: one NAME column, "..." added
// and written at once, and the choosing mode (PickMode): "Выбрать", a double click or
// Enter on a row close the window with result 1 when a row is current, 2 when none is;
// out of the choosing mode they do nothing.
#include "TReferenceListWindow.h"

class TStockNameList : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(bool PickMode MEMBER PickMode)
public:
    bool PickMode = false;

    // "Выбрать"
    Q_INVOKABLE void ChooseClick() override;

protected:
    TStockNameList(TReferenceListShape Shape, QWidget* Owner);
    static TReferenceListShape NameListShape(const QString& Caption, const QString& Table, const QString& Key);
    // the context menu holds only the tool bar commands named (by their buttons' names)
    void KeepContextCommands(const QStringList& Buttons);
    // the chosen row is left current; the member reads what it hands back
    virtual void ChooseRow() {}

    void AfterOpen() override;
    void OnNewRow(ado::DataSet& Data) override;
    void CheckRow(ado::DataSet& Data) override;
    void OnDoubleClick() override;
    void OnEnterOnRow() override;
};
