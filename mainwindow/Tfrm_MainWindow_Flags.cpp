// The flag columns of five page grids: hot tasks and the marks of deals, projects,
// documents and payments. Each grid draws its flag column itself from a hidden column
// of the same view bound to the flag field, centred on the cell's own background, and
// a click on a flag cell flips the flag of its row and posts the row. The attached
// files' "Контрагент" button lives here too, as the other column of those grids that
// acts on a click.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

namespace {

// A flag counts as set when its value is not NULL and not zero.
bool flagSet(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (ado::Decimal::canConvert(value))
        return !ado::Decimal::fromVariant(value).isZero();
    return value.toBool();
}

// The two pictures of a flag list, of one size: [0] not set (a grey outline), [1] set.
std::array<QPixmap, 2> flagPictures(const QPainterPath& shape, const QColor& setColour)
{
    std::array<QPixmap, 2> pictures;
    for (int set = 0; set < 2; ++set) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(set ? setColour.darker(130) : QColor(0xa0, 0xa0, 0xa0), 1.2));
        p.setBrush(set ? QBrush(setColour) : QBrush(Qt::NoBrush));
        p.drawPath(shape);
        p.end();
        pictures[size_t(set)] = pm;
    }
    return pictures;
}

// a pennant on its pole: the hot tasks
QPainterPath flagShape()
{
    QPainterPath path;
    path.moveTo(3.5, 14.5);
    path.lineTo(3.5, 1.5);
    path.lineTo(13.5, 5.0);
    path.lineTo(3.5, 8.5);
    return path;
}

// a five-pointed star: the marked deals, projects, documents and payments
QPainterPath starShape()
{
    QPainterPath path;
    const QPointF centre(8.0, 8.5);
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 3.2 : 7.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void Tfrm_MainWindow::PaintFlagCell(const std::array<QPixmap, 2>& Images, bool Set, grid::CellPaint& Cell)
{
    Cell.painter->fillRect(Cell.bounds, Cell.background);
    const QPixmap& picture = Images[Set ? 1 : 0];
    const QRect& r = Cell.contentBounds;
    // the bounds as left, top, right, bottom with the right and bottom edges outside
    const int left = (r.left() + r.left() + r.width()) / 2 - picture.width() / 2;
    const int top = (r.top() + r.top() + r.height()) / 2 - picture.height() / 2;
    Cell.painter->drawPixmap(left, top, picture);
    Cell.done = true;
}

void Tfrm_MainWindow::BuildFlagColumns()
{
    cxImageListHot = flagPictures(flagShape(), QColor(0xe0, 0x30, 0x20));
    cxImageListFavorites = flagPictures(starShape(), QColor(0xff, 0xc0, 0x10));

    struct Flag {
        grid::TableView* view;
        const char* imageColumn;
        const char* hiddenColumn;
        std::array<QPixmap, 2>* images;
        void (Tfrm_MainWindow::*toggle)(int);
    };
    const Flag flags[] = {
        {dxDBGrid2DBBandedTableView1, "dxDBGrid2DBBandedTableView1MARKER", "dxDBGrid2DBBandedTableView1MARKERHidden",
         &cxImageListHot, &Tfrm_MainWindow::ToggleTaskHotFlag},
        {cxGridDBBandedTableViewDeal, "cxGridDBBandedTableViewDealColumn_MARKER_ON",
         "cxGridDBBandedTableViewDealMARKERHidden", &cxImageListFavorites, &Tfrm_MainWindow::ToggleDealMarker},
        {DBGrid_PROGECTSDBBandedTableView1, "DBGrid_PROGECTSDBBandedTableView1MARKER",
         "DBGrid_PROGECTSDBBandedTableView1Hidden", &cxImageListFavorites, &Tfrm_MainWindow::ToggleProjectMarker},
        {GridDBBandedTableView_DOCS, "GridDBBandedTableView_DOCSMARKER", "GridDBBandedTableView_DOCSMARKERHidden",
         &cxImageListFavorites, &Tfrm_MainWindow::ToggleDocumentMarker},
        {GridDBBandedTableViewMONY, "GridDBBandedTableViewMONYMARKER", "GridDBBandedTableViewMONYMARKERHidden",
         &cxImageListFavorites, &Tfrm_MainWindow::TogglePaymentMarker},
    };
    for (const Flag& f : flags) {
        grid::Column* image = f.view->columnByName(QLatin1String(f.imageColumn));
        grid::Column* hidden = f.view->columnByName(QLatin1String(f.hiddenColumn));
        image->setAlternateCaption(QStringLiteral("Маркер"));
        grid::EditorProperties picture = grid::EditorProperties::ofKind(grid::EditorKind::Image);
        picture.readOnly = true;
        image->setEditor(picture);
        image->setReadOnly(true);
        image->setFilteringAllowed(false);
        image->setSizingAllowed(false);
        hidden->setCustomizable(false);
        // the picture of the row's flag centred on the cell's own background
        image->OnCustomDraw = [hidden, images = f.images](grid::Column* column, grid::CellPaint& cell) {
            PaintFlagCell(*images, flagSet(column->view()->value(cell.record, hidden)), cell);
        };
        // an export writes the flag as a sign of the picture's shape
        const QString sign = f.images == &cxImageListHot ? QStringLiteral("⚑") : QStringLiteral("★");
        image->OnExportValue = [hidden, sign](grid::Column* column, int record) -> QVariant {
            return flagSet(column->view()->value(record, hidden)) ? QVariant(sign) : QVariant();
        };
        // a click on the flag cell alone flips the flag
        connect(f.view, &grid::TableView::cellClicked, this,
                [this, image, toggle = f.toggle](int record, grid::Column* column) {
                    if (column == image)
                        (this->*toggle)(record);
                });
    }

    // the attached files' counterparty: a button in the cell, its text read-only
    grid::EditorProperties company = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
    company.readOnly = true;
    company.alwaysShowButton = true;
    company.onButtonClick = [this](QObject*, int) { GridDBBandedTableView_attach_docCOMPANY_NAMEPropertiesButtonCli(); };
    GridDBBandedTableView_attach_doc->columnByName(QStringLiteral("GridDBBandedTableView_attach_docCOMPANY_NAME"))
        ->setEditor(company);
}

void Tfrm_MainWindow::ToggleFlag(ado::Query* List, grid::TableView* View, const QString& HiddenColumn,
                                 const QString& Field, int Record)
{
    const bool wasSet = flagSet(View->value(Record, View->columnByName(HiddenColumn)));
    try {
        if (List->active()) {
            // the clicked row is the list's current row
            if (List->recNo() != Record)
                View->setFocusedRecord(Record);
            List->edit();
            List->fieldByName(Field).setValue(wasSet ? 0 : 1);
            List->post();
        }
    } catch (const std::exception&) {
        // said nowhere; the row shows its stored flag again
        try {
            if (List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert)
                List->cancel();
        } catch (const std::exception&) {
        }
    }
    View->tableWidget()->viewport()->update();
}

void Tfrm_MainWindow::ToggleTaskHotFlag(int Record)
{
    ToggleFlag(ADOQuery_plan, dxDBGrid2DBBandedTableView1, QStringLiteral("dxDBGrid2DBBandedTableView1MARKERHidden"),
               QStringLiteral("IS_HOT"), Record);
}

void Tfrm_MainWindow::ToggleDealMarker(int Record)
{
    ToggleFlag(ADOQuery_Deal, cxGridDBBandedTableViewDeal, QStringLiteral("cxGridDBBandedTableViewDealMARKERHidden"),
               QStringLiteral("MARKER_ON"), Record);
}

void Tfrm_MainWindow::ToggleProjectMarker(int Record)
{
    ToggleFlag(ADOQuery_select_project, DBGrid_PROGECTSDBBandedTableView1,
               QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Hidden"), QStringLiteral("MARKER_ON"), Record);
}

void Tfrm_MainWindow::ToggleDocumentMarker(int Record)
{
    ToggleFlag(ADOQuery_LIST_DOCUMENTS, GridDBBandedTableView_DOCS,
               QStringLiteral("GridDBBandedTableView_DOCSMARKERHidden"), QStringLiteral("MARKER_ON"), Record);
}

void Tfrm_MainWindow::TogglePaymentMarker(int Record)
{
    ToggleFlag(ADOQuery_LIST_MONY, GridDBBandedTableViewMONY, QStringLiteral("GridDBBandedTableViewMONYMARKERHidden"),
               QStringLiteral("MARKER_ON"), Record);
}

// The counterparty search dialog picks the attachment's counterparty (pick mode 2);
// on a choice it moves the attachment and reopens the list on the same row.
void Tfrm_MainWindow::GridDBBandedTableView_attach_docCOMPANY_NAMEPropertiesButtonCli()
{
    try {
        TModalWindow search(QStringLiteral("Tfrm_SerchCompanyInDoc"), true);
        search.SetObject("CallerCompanyQuery", ADOQuery_LIST_ATTACH_DOC)
            .Set("AttachmentId", ADOQuery_LIST_ATTACH_DOC->fieldByName(QStringLiteral("ID_LIST_ATACH_DOC")).asInteger())
            .Set("PickMode", 2);
        search.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка вызова окна: ") + ExceptionText(e));
    }
}
