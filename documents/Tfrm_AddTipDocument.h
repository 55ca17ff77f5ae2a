#pragma once
// A new document type: its engine, template file and name, added through the types
// list frm_SelectTipDocuments, which is then reopened on its last row.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_AddTipDocument; }

class Tfrm_AddTipDocument : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_AddTipDocument(QWidget* Owner = nullptr);
    ~Tfrm_AddTipDocument() override;
    std::unique_ptr<Ui::Tfrm_AddTipDocument> ui;
    Q_INVOKABLE void BrowseClick();   // the template file
    Q_INVOKABLE void AddClick();      // "Добавить"
};

extern Tfrm_AddTipDocument* frm_AddTipDocument;
