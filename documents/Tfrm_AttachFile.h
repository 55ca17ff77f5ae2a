#pragma once
// "ПРИКРЕПИТЬ ФАЙЛ": what an attached file needs (the counterparty, required; one of
// its documents, optional; the file) handed to the caller's background upload. The
// dialog itself writes nothing. CallerKind: 1 the main window's attachments page, 2 and
// 3 the legal-entity and private-person counterparty cards (CallerCard, an
// ICompanyDiscript); a card opens ADOQuery_SELECT_COMPANY on its own counterparty
// first, which then cannot be changed.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_AttachFile; }
namespace ado { class Query; }
namespace grid { class ButtonEditor; }
class ICompanyDiscript;

class Tfrm_AttachFile : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(QObject* CallerCard MEMBER CallerCard)
public:
    explicit Tfrm_AttachFile(QWidget* Owner = nullptr);
    ~Tfrm_AttachFile() override;

    // --- public fields ---
    int CallerKind = 0;
    QPointer<QObject> CallerCard;   // kinds 2, 3: the card, an ICompanyDiscript

    static const QString NoCompanyText;

    // --- handlers ---
    void cxDBButtonEdit1PropertiesButtonClick();   // the counterparty
    void cxDBButtonEdit2PropertiesButtonClick();   // the document
    void Edit_dir_docPropertiesButtonClick();      // the file
    void cxButton1Click();                         // "Прикрепить"

    std::unique_ptr<Ui::Tfrm_AttachFile> ui;
    ado::Query* ADOQuery_SELECT_COMPANY = nullptr;
    ado::Query* ADOQuery_NA_OASNOV_DOC = nullptr;
    grid::ButtonEditor* CompanyEditor = nullptr;
    grid::ButtonEditor* DocumentEditor = nullptr;
    grid::ButtonEditor* FileEditor = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ICompanyDiscript* Card() const;
    bool m_shown = false;
};

extern Tfrm_AttachFile* frm_AttachFile;
