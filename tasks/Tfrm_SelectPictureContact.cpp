/*
 * Shows stored images as a list with a viewer beside it and deletes the current one on
 * confirmation. The first show, the refresh button and a successful delete all go through
 * Reopen(), which closes and opens the query; the query's signals then make ShowCurrentPicture()
 * redraw the viewer. The list and delete statements can be replaced as a pair, as long as the
 * field and parameter names used here are kept. The list query's parameter must be set before the
 * window is first shown, because showing it opens the query.
 */
#include "Tfrm_SelectPictureContact.h"
#include "ErrorText.h"
#include "TApplication.h"
#include "TDataModule1.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Grid.h"
#include "grid/GridTypes.h"
#include "grid/TableView.h"
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include "ui_Tfrm_SelectPictureContact.h"

Tfrm_SelectPictureContact* frm_SelectPictureContact = nullptr;

QString Tfrm_SelectPictureContact::DefaultListSql()
{
    return QStringLiteral("SELECT * FROM LIST_IMAGES_CONTACT WHERE ID_CONTACT = :ID_CONTACT");
}

QString Tfrm_SelectPictureContact::DefaultDeleteSql()
{
    // The parameter is named LIST_IMAGES_CONTACT, unlike the key column; DeleteClick() binds it by
    // that name, so a replacement statement must use it too.
    return QStringLiteral("DELETE FROM LIST_IMAGES_CONTACT WHERE ID_IMAGES_CONTACT = :LIST_IMAGES_CONTACT");
}

QString Tfrm_SelectPictureContact::ProjectListSql()
{
    // The aliases give project images the field names that the grid columns, DeleteClick() and
    // ShowCurrentPicture() look up, so the same window works on either table.
    return QStringLiteral("SELECT ID_LIST_IMAGE_PROJECT AS ID_IMAGES_CONTACT, ID_LIST_PROJECT_COMPANY AS ID_CONTACT, "
                          "IMAGES_PROJECT AS IMAGES_CONTACT FROM LIST_IMAGES_PROJECT "
                          "WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY");
}

QString Tfrm_SelectPictureContact::ProjectDeleteSql()
{
    return QStringLiteral("DELETE FROM LIST_IMAGES_PROJECT WHERE ID_LIST_IMAGE_PROJECT = :LIST_IMAGES_CONTACT");
}

Tfrm_SelectPictureContact::Tfrm_SelectPictureContact(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SelectPictureContact>())
{
    ui->setupUi(this);
    ado::Connection* connection = DataModule1 ? DataModule1->ADOConnection1 : nullptr;
    ADOQuery1 = new ado::Query(connection, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery1->setSql(DefaultListSql());
    ADOQuery1->setReadOnly(true);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    ADOCommand_DELETE = std::make_unique<ado::Command>(connection);
    ADOCommand_DELETE->setCommandText(DefaultDeleteSql());

    cxGrid1 = new grid::Grid(ui->PanelGrid);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ui->PanelGrid->layout()->addWidget(cxGrid1);
    cxGrid1DBTableView1 = cxGrid1->addView<grid::TableView>(QStringLiteral("cxGrid1DBTableView1"));
    grid::TableView* view = cxGrid1DBTableView1;
    // The key fields get columns that stay hidden and are kept out of column customisation, so the
    // user cannot bring them up.
    for (const char* field : {"ID_IMAGES_CONTACT", "ID_CONTACT"}) {
        grid::Column* c = view->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setVisible(false);
        c->setCustomizable(false);
    }
    grid::Column* picture = view->addColumn(QStringLiteral("cxGrid1DBTableView1IMAGES_CONTACT"));
    picture->setFieldName(QStringLiteral("IMAGES_CONTACT"));
    picture->setCaption(QStringLiteral(".."));
    picture->setWidth(160);
    grid::EditorProperties image;
    image.kind = grid::EditorKind::Image;
    image.readOnly = true;
    picture->setEditor(image);
    view->setEditing(false);
    view->setDataSource(DataSource1);

    ui->cxDBImage1->setMinimumSize(240, 240);
    ui->Splitter1->setSizes({260, 540});
    // Moving to another row, opening and closing all redraw the viewer, so it doesn't keep a
    // picture from a row that is no longer current.
    connect(ADOQuery1, &ado::DataSet::currentRowChanged, this, [this] { ShowCurrentPicture(); });
    connect(ADOQuery1, &ado::DataSet::opened, this, [this] { ShowCurrentPicture(); });
    connect(ADOQuery1, &ado::DataSet::closed, this, [this] { ShowCurrentPicture(); });
    connect(ui->dxBarButton_refresh, &QAbstractButton::clicked, this, [this] { RefreshClick(); });
    connect(ui->dxBarButton_delete, &QAbstractButton::clicked, this, [this] { DeleteClick(); });
}

Tfrm_SelectPictureContact::~Tfrm_SelectPictureContact()
{
    if (frm_SelectPictureContact == this)
        frm_SelectPictureContact = nullptr;
}

QString Tfrm_SelectPictureContact::DeleteCommandText() const
{
    return ADOCommand_DELETE->CommandText().text();
}

void Tfrm_SelectPictureContact::SetDeleteCommandText(const QString& Text)
{
    ADOCommand_DELETE->setCommandText(Text);
}

void Tfrm_SelectPictureContact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown again; the flag limits sizing, centring
    // and the first load to one run.
    if (m_shown)
        return;
    m_shown = true;
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        resize(size().boundedTo(area.size()));
        // Centres the window within the available area. With an area of 1920x1040 at (0,0) and a
        // window of 800x600, the centres are (959,519) and (399,299), so it moves to (560,220).
        move(area.center() - rect().center());
    }
    FormShow();
}

void Tfrm_SelectPictureContact::FormShow()
{
    Reopen();
}

void Tfrm_SelectPictureContact::Reopen()
{
    // A failure is reported here and not passed on, so callers must check active() before relying
    // on the rows.
    try {
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
    }
}

void Tfrm_SelectPictureContact::RefreshClick()
{
    Reopen();
}

void Tfrm_SelectPictureContact::DeleteClick()
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    if (!DataModule1 || !DataModule1->AskYesNo(QStringLiteral("Удалить запись?")))
        return;
    // Taken before the delete, because Reopen() reloads the rows and the old position would be
    // lost.
    const int record = cxGrid1DBTableView1->focusedRecord();
    try {
        ADOCommand_DELETE->paramByName(QStringLiteral("LIST_IMAGES_CONTACT"))
            .setValue(ADOQuery1->fieldByName(QStringLiteral("ID_IMAGES_CONTACT")).value());
        ADOCommand_DELETE->execute();
    } catch (const std::exception& e) {
        TApplication::ShowException(ExceptionText(e));
        // After a failed delete the list is not reloaded and the focus is left alone.
        return;
    }
    // The position is capped at the new last row: deleting record 4 of five rows leaves four, and
    // min(4, 3) focuses record 3. For record 0 no focus is set.
    Reopen();
    // the row that took the deleted one's place
    if (record > 0 && ADOQuery1->active())
        cxGrid1DBTableView1->setFocusedRecord(qMin(record, cxGrid1DBTableView1->rowCount() - 1));
}

bool Tfrm_SelectPictureContact::PictureShown() const
{
    // Null both when the viewer is empty and when it shows the unreadable-image text, since a
    // QLabel holds either text or a pixmap.
    const QPixmap pixmap = ui->cxDBImage1->pixmap();
    return !pixmap.isNull();
}

void Tfrm_SelectPictureContact::ShowCurrentPicture()
{
    QLabel* viewer = ui->cxDBImage1;
    // Cleared first, so each early return below leaves the viewer without the previous picture.
    viewer->clear();
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return;
    const QByteArray bytes = ADOQuery1->fieldByName(QStringLiteral("IMAGES_CONTACT")).value().toByteArray();
    if (bytes.isEmpty())
        return;
    QImage image;
    // No format is given, so Qt detects it from the data itself.
    if (!image.loadFromData(bytes)) {
        viewer->setText(QStringLiteral("Изображение не читается"));
        return;
    }
    viewer->setPixmap(QPixmap::fromImage(image));
}
