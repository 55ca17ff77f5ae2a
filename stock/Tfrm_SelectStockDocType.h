#pragma once
// The types of stock documents: each of one kind (the kind dialog asks it for a new
// type), switched on or off, with the print template it is printed with (a file path,
// or the name of a registry value holding the path). The "FASTREPORT" menu opens the
// current type's template, an empty one, or a template file in the report designer.
// A list only: "Выбрать", a double click and Enter do nothing.
#include "TReferenceListWindow.h"
#include <memory>

class QAction;
class QMenu;
namespace Ui { class Tfrm_SelectStockDocType; }
namespace report { class Report; }

class Tfrm_SelectStockDocType : public TReferenceListWindow {
    Q_OBJECT
public:
    explicit Tfrm_SelectStockDocType(QWidget* Owner = nullptr);
    ~Tfrm_SelectStockDocType() override;
    static TReferenceListShape ListShape();
    std::unique_ptr<Ui::Tfrm_SelectStockDocType> ui;

    static const QString GridStorage;    // the grid layout's registry key
    static const QString GridViewName;

    ado::Query* ADOQueryStockDocEntity = nullptr;   // the kinds
    QMenu* dxBarSubItemFastReport = nullptr;        // "FASTREPORT"
    QAction* dxBarButtonShowTemplate = nullptr;     // "Показать шаблон"
    QAction* dxBarButtonOpenTemplate = nullptr;     // "Открыть из файла"
    QAction* dxBarButtonNewTemplate = nullptr;      // "Создать"
    QAction* dxBarButtonSelectColumns = nullptr;    // "Поля таблицы"

    // "Добавить": the kind first; no kind, no row
    Q_INVOKABLE void dxBarButtonAddClick();
    // the template of the current type (1), an empty one (2), a template file (3), in
    // the report designer
    void EditStockDocTemplate(int Mode);
    // the key column's clear button: KEY_REPORT := NULL after the question
    Q_INVOKABLE void KeyReportButtonClick();
    // the path column's button: DIR_REPORT := the chosen template file (left in edit)
    Q_INVOKABLE void DirReportButtonClick();
    Q_INVOKABLE void dxBarButtonSelectColumnsClick();
    Q_INVOKABLE void ChooseClick() override {}

protected:
    void AfterOpen() override;
    void ApplyGate(bool Allowed) override;
    void ReportDeleteFailure(const QString& Message, const QString& SqlState) override;
    void OnDoubleClick() override {}
    void OnEnterOnRow() override {}
    void done(int result) override;

private:
    void StoreLayout();
    bool m_layoutRestored = false;
};
