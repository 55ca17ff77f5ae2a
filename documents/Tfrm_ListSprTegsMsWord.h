#pragma once
// "Список тегов для MS Word": the tags the Word fill replaces, read-only, narrowed by a
// keyword, exported to a workbook, and tried on the document type's template: a new
// document made from it with every listed tag replaced by "ОК!". Opened modally by the
// document types list for its current type, which stays current while it is open.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ListSprTegsMsWord; }
namespace ado { class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_ListSprTegsMsWord : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ListSprTegsMsWord(QWidget* Owner = nullptr);
    ~Tfrm_ListSprTegsMsWord() override;

    std::unique_ptr<Ui::Tfrm_ListSprTegsMsWord> ui;
    ado::Query* ADOQuery_all = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QString LastTestDocument;   // the document the last test generation wrote

    Q_INVOKABLE void FormShow();
    void ButtonEdit_findPropertiesChange();   // the keyword filter
    Q_INVOKABLE void cxButton6Click();         // "MS Excel"
    Q_INVOKABLE void cxButton7Click();         // "Тестовое формирование документа"
    void ToolButton2Click();                   // "Закрыть"
    // whether the row is shown under the keyword
    bool Accepts(int Record) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_keyword;
    bool m_shown = false;
};

extern Tfrm_ListSprTegsMsWord* frm_ListSprTegsMsWord;
