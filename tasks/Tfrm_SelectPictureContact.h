#pragma once
// The photos attached to a task's result (or, with the list and the delete replaced by
// the caller, the images of a project): a read-only list, the current picture beside
// it, "Обновить" and "Удалить".
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_SelectPictureContact; }
namespace ado { class Command; class DataSource; class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_SelectPictureContact : public QDialog {
    Q_OBJECT
    // the delete command's text; it takes the parameter LIST_IMAGES_CONTACT
    Q_PROPERTY(QString DeleteCommandText READ DeleteCommandText WRITE SetDeleteCommandText)
public:
    explicit Tfrm_SelectPictureContact(QWidget* Owner = nullptr);
    ~Tfrm_SelectPictureContact() override;

    static QString DefaultListSql();
    static QString DefaultDeleteSql();
    // the list and the delete of a project's images
    static QString ProjectListSql();
    static QString ProjectDeleteSql();

    ado::Query* ADOQuery1 = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    std::unique_ptr<ado::Command> ADOCommand_DELETE;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    std::unique_ptr<Ui::Tfrm_SelectPictureContact> ui;

    QString DeleteCommandText() const;
    void SetDeleteCommandText(const QString& Text);

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void RefreshClick();      // "Обновить"
    Q_INVOKABLE void DeleteClick();       // "Удалить"
    // whether the viewer shows a picture now
    bool PictureShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Reopen();
    void ShowCurrentPicture();
    bool m_shown = false;
};

extern Tfrm_SelectPictureContact* frm_SelectPictureContact;
