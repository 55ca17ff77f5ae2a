#pragma once
// The document types: each with its template file (or the name of a registry value
// holding the path), its engine (Word tags or a report), switched on or off for the
// type picker, and its rounding of line prices to 4 decimals. New types and changes of
// name, template and engine go through the two dialogs Tfrm_AddTipDocument and
// Tfrm_UpdateTipDocument, which reach this window through frm_SelectTipDocuments.
#include "TReferenceListWindow.h"
#include <functional>
#include <memory>

class QAction;
class QMenu;
class Tfrm_InsertDoc;
namespace Ui { class Tfrm_SelectTipDocuments; }
namespace ado { class StoredProc; }

class Tfrm_SelectTipDocuments : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectTipDocuments(QWidget* Owner = nullptr);
    ~Tfrm_SelectTipDocuments() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectTipDocuments> ui;

    static const QString GridStorage;   // the grid layout's registry key
    static const QString GridViewName;
    // the template files offered: Word (.doc, .dot, .docx) and report templates
    static const QString TemplateFilter;

    ado::StoredProc* ADOStoredProc_ADD_TIP_DOCUMENT = nullptr;
    ado::StoredProc* ADOStoredProcUPDATE_TIP_DOCUMENTS = nullptr;
    QMenu* dxBarSubItemFastReport = nullptr;   // "FASTREPORT"
    QMenu* dxBarSubItemWord = nullptr;         // "MSWORD"
    QAction* PopupShowTemplate = nullptr;      // the pop-up menu's "Показать шаблон"

    Q_INVOKABLE void AddTypeClick();            // "Добавить": the new-type dialog
    Q_INVOKABLE void EditTypeClick();           // "Изменить": the edit dialog on the row
    Q_INVOKABLE void KeyDocButtonClick();       // KEY_DOC's clear button
    Q_INVOKABLE void DirDocButtonClick();       // the browse column: DIR_DOC := the chosen file
    Q_INVOKABLE void SelectColumnsClick();      // "Поля таблицы"
    Q_INVOKABLE void ExportClick();             // "MS Excel"
    Q_INVOKABLE void ChooseClick() override {}
    // reopens the list on the row of the key (0: the last row)
    void ReopenOn(int Key);

    // --- templates ---
    // the document card kept hidden while the list is open, so that the report
    // designer offers the card's data sets
    Tfrm_InsertDoc* HiddenCard() const { return m_hiddenCard; }
    Q_INVOKABLE void FastShowTemplateClick();   // "FASTREPORT" / "Показать шаблон"
    Q_INVOKABLE void FastOpenFromFileClick();   // "FASTREPORT" / "Открыть из файла"
    Q_INVOKABLE void FastCreateClick();         // "FASTREPORT" / "Создать"
    Q_INVOKABLE void WordShowTemplateClick();   // "MSWORD" / "Показать шаблон"
    Q_INVOKABLE void WordTagListClick();        // "MSWORD" / "Список <тегов>"
    Q_INVOKABLE void PopupShowTemplateClick();  // the pop-up menu's "Показать шаблон"

protected:
    void showEvent(QShowEvent* event) override;   // the hidden card first, then the list
    void AfterOpen() override;
    void ApplyGate(bool Allowed) override;
    void ReportDeleteFailure(const QString& Message, const QString& SqlState) override;
    void OnDoubleClick() override {}
    void OnEnterOnRow() override {}
    void done(int result) override;

private:
    void StoreLayout();
    void CreateHiddenCard();
    void DeleteHiddenCard();
    void DesignOnHiddenCard(const std::function<void(Tfrm_InsertDoc&)>& Load);
    Tfrm_InsertDoc* m_hiddenCard = nullptr;
    bool m_layoutRestored = false;
};

extern Tfrm_SelectTipDocuments* frm_SelectTipDocuments;
