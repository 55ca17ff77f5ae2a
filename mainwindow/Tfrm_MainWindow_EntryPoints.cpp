// Entry points of the main window that windows of every subsystem call: the contact
// person's card and lookup, a phone number from its parts, the mail composer, the
// export of a vertical grid, and the page change of the main page control.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/Export.h"
#include "grid/VerticalGrid.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/menu/ColorBox.h"
#include "views/menu/MenuBox.h"
#include "xlsx/WorkbookWriter.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QUrl>

void Tfrm_MainWindow::BuildEntryPoints()
{
    ADOQuery_select_contct_man = new ado::Query(nullptr, this);
    ADOQuery_select_contct_man->setObjectName(QStringLiteral("ADOQuery_select_contct_man"));
    ADOQuery_select_contct_man->setReadOnly(true);
    ADOQuery_select_contct_man->setSql(QStringLiteral(
        "select list_contact_man.id_company, list_contact_man.contact_man_name, list_contact_man.discription_contact_man, "
        "list_contact_man.discription_contact_man2, list_contact_man.ID_CONTACT_MAN, list_contact_man.DATA_HAPY from "
        "list_contact_man WHERE contact_man_name =:contact_man_name and id_company =:id_company"));
    BuildTelephony();
    connect(ui->suiPageControl1, &QTabWidget::currentChanged, this, [this] { suiPageControl1Change(); });
}

void Tfrm_MainWindow::OpenContactPersonCard(int ContactManId, int CompanyId, bool FromCompanyCard)
{
    if (ContactManId == 0) {
        DataModule1->ShowInfoMessage(QStringLiteral("Неверно указано контактное лицо, поле не заполнено."));
        return;
    }
    try {
        TModalWindow card(QStringLiteral("Tfrm_ContactManDiscript"), true);
        card.Set("ContactManId", ContactManId).Set("CompanyId", CompanyId).Set("CardFlag", FromCompanyCard);
        card.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна  ") + ExceptionText(e));
    }
}

int Tfrm_MainWindow::FindContactPersonId(const QString& Name, int CompanyId)
{
    ado::Query& q = *ADOQuery_select_contct_man;
    q.close();
    q.paramByName(QStringLiteral("contact_man_name")).setValue(Name);
    q.paramByName(QStringLiteral("id_company")).setValue(CompanyId);
    q.open();
    const int id = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
    q.close();
    return id;
}

QString Tfrm_MainWindow::JoinPhoneParts(const QString& CountryCode, const QString& AreaCode, const QString& Number)
{
    // the texts stay as typed (letters of any alphabet included)
    return CountryCode + AreaCode + Number;
}

void Tfrm_MainWindow::ComposeMailMessage(const QString& /*Address*/, const QString& /*Subject*/,
                                         const QString& /*Body*/, int /*CompanyId*/, int /*ContactManId*/)
{
    // the cards' "new message" hands its address here; nothing is composed
}

void Tfrm_MainWindow::ExportVerticalGridToExcel(grid::VerticalGrid* Grid, const QString& DefaultFileName)
{
    QString file = AskExportFile(DefaultFileName);
    if (file.isEmpty())
        return;
    // a record as rows of name and value, every category expanded
    try {
        xlsx::WorkbookWriter writer(file);
        xlsx::SheetWriter& sheet = writer.addSheet();
        sheet.writeHeader({QStringLiteral("Поле"), QStringLiteral("Значение")});
        ado::DataSet* ds = Grid->dataSet();
        for (grid::VerticalGridRow* row : Grid->rows()) {
            QVariantList cells{row->caption()};
            if (row->kind() == grid::VerticalGridRow::Editor && ds && ds->active() && !ds->isEmpty()
                && ds->fieldIndex(row->fieldName()) >= 0)
                cells << ds->fieldByName(row->fieldName()).value();
            sheet.writeRow(cells);
        }
        writer.close();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Экспорт не выполнен: ") + ExceptionText(e));
        return;
    }
    OfferToOpenExport(file);
}

// --- the page change of the main page control ---

void Tfrm_MainWindow::suiPageControl1Change()
{
    static const char* const titles[] = {"КОНТРАГЕНТЫ", "ЗАДАЧИ", "СДЕЛКИ", "ПРОЦЕССЫ", "ДОКУМЕНТЫ",
                                         "ФИНАНСЫ",     "СКЛАД",  "РАССЫЛКА", "АНАЛИТИКА", "БИБЛИОТЕКА"};
    const int page = ui->suiPageControl1->currentIndex();
    if (page < 0 || page > 9)
        return;
    // 1. the module's title
    ui->Label_module->setText(QString::fromUtf8(titles[page]));
    // 2. the forgotten panel of the page (pages 0-3)
    try {
        QWidget* forgotten[] = {ui->GroupBoxFogotenCompany, ui->GroupBoxFogotenTask, ui->GroupBoxFogotenDeals,
                                ui->GroupBoxFogotenProject};
        for (QWidget* panel : forgotten)
            panel->hide();
        if (page <= 3)
            forgotten[page]->show();
    } catch (const std::exception&) {
    }
    // 3. the page's search and filter tab
    if (page < ui->PageControlSerhMenu->count())
        ui->PageControlSerhMenu->setCurrentIndex(page);
    // 4. the page's colours, held by the form's hidden colour panels
    views::ColorBox* colours[] = {ui->Panel_color_0, ui->Panel_color_1, ui->Panel_color_2, ui->Panel_color_3,
                                  ui->Panel_color_4, ui->Panel_color_5, ui->Panel_color_6, ui->Panel_color_7,
                                  ui->Panel_color_8, ui->Panel_color_0};
    views::ColorBox* borders[] = {ui->Panel_color_B0, ui->Panel_color_B1, ui->Panel_color_B2, ui->Panel_color_B3,
                                  ui->Panel_color_B4, ui->Panel_color_B5, ui->Panel_color_B6, ui->Panel_color_B7,
                                  ui->Panel_color_B8, ui->Panel_color_B9};
    const QColor colour = colours[page]->color();
    ui->GroupBoxNameOfModule->setColor(colour);
    ui->box_menu_filter->setBorderColor(borders[page]->color());
    for (views::MenuBox* box : {ui->box_caption_menu_list, ui->box_menu_list, ui->box_menu_add, ui->box_menu_filter})
        box->setColor(colour);
    QPalette palette = ui->Label_module->palette();
    palette.setColor(QPalette::Window, colour);
    ui->Label_module->setAutoFillBackground(true);
    ui->Label_module->setPalette(palette);
    // 5. the filter menu closes
    if (ui->_PanelMenuFiter->isVisible())
        ui->_PanelMenuFiter->hide();
    // 6. the filter box on pages 0-5, the add box on all but the analytics
    ui->box_menu_filter->setVisible(page <= 5);
    ui->box_menu_add->setVisible(page != 8);
    // 7. the list filter's caption
    UpdateFilterCaption();
}
