#pragma once
// The bank directory. Searches the server by one column (the search areas), exports the
// grid to a workbook, and copies the chosen bank into the bank lines of a requisites row
// (RequisitesKind 1 legal, 2 private, in RequisitesQuery) or of the own requisites that
// frm_Requis is editing (OwnRequisites), never posting that row.
#include "TReferenceListWindow.h"
#include <memory>

namespace Ui { class Tfrm_ListBank; }

class Tfrm_ListBank : public TReferenceListWindow {
    Q_OBJECT
    Q_PROPERTY(int RequisitesKind MEMBER RequisitesKind)
    Q_PROPERTY(QObject* RequisitesQuery READ requisitesQuery WRITE setRequisitesQuery)
    Q_PROPERTY(bool OwnRequisites MEMBER OwnRequisites)
    Q_PROPERTY(int ListOnly MEMBER ListOnly)
public:
    explicit Tfrm_ListBank(QWidget* Owner = nullptr);
    ~Tfrm_ListBank() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_ListBank> ui;

    int RequisitesKind = 0;
    QPointer<ado::DataSet> RequisitesQuery;
    bool OwnRequisites = false;
    int ListOnly = 0;            // 1: the menu's plain list

    // the search button or Enter in the keyword box
    Q_INVOKABLE void SearchClick();
    // "Отменить условия поиска" unticked: all banks again
    void EndSearch();
    // the keyword box's clear glyph
    void ClearKeyword();
    // "MS Excel"
    Q_INVOKABLE void ExportClick();
    Q_INVOKABLE void ChooseClick() override;
    bool SearchInForce() const { return m_searching; }

protected:
    void ApplyGate(bool Allowed) override;
    void ApplyKeyword(const QString&) override {}
    void OnDoubleClick() override;
    void OnEnterOnRow() override;

private:
    QObject* requisitesQuery() const;
    void setRequisitesQuery(QObject* o);
    bool m_searching = false;
};

extern Tfrm_ListBank* frm_ListBank;
