#pragma once
// The name, template file and engine of the types list's current row (DocTypeId), changed
// through frm_SelectTipDocuments; KEY_DOC passes unchanged. The opener presets the radio
// buttons.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_UpdateTipDocument; }

class Tfrm_UpdateTipDocument : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int DocTypeId MEMBER DocTypeId)
public:
    explicit Tfrm_UpdateTipDocument(QWidget* Owner = nullptr);
    ~Tfrm_UpdateTipDocument() override;
    std::unique_ptr<Ui::Tfrm_UpdateTipDocument> ui;
    int DocTypeId = 0;
    Q_INVOKABLE void FormShow();      // the row's name and path into the editors
    Q_INVOKABLE void BrowseClick();   // the template file
    Q_INVOKABLE void UpdateClick();   // "Изменить"

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

extern Tfrm_UpdateTipDocument* frm_UpdateTipDocument;
