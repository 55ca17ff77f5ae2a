// Hover feedback of the navigation boxes (the left menu, the module header, the search
// bars, the forgotten-records boxes), and the left menu's commands that only show or
// hide panels, with the "Облако" link.
#include "EventHook.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/menu/ColorBox.h"
#include "views/menu/MenuBox.h"
#include <QDesktopServices>
#include <QUrl>

const QString Tfrm_MainWindow::CloudDefaultAddress = QStringLiteral("https://www.tavrindesk.local/cloud");

QColor Tfrm_MainWindow::MenuHoverColorOf(TMenuHover Family) const
{
    switch (Family) {
    case TMenuHover::LeftMenu: return MenuHoverColor;
    case TMenuHover::Header: return ui->box_menu_filter->borderColor();
    case TMenuHover::SearchBar: return ui->Panel_color_button_top2->color();
    case TMenuHover::Forgotten: return ui->Panel_color_B2->color();
    }
    return {};
}

QColor Tfrm_MainWindow::MenuRestColorOf(TMenuHover Family) const
{
    switch (Family) {
    case TMenuHover::LeftMenu: return ui->LeftMenuPanelIcons->color();
    case TMenuHover::Header: return ui->GroupBoxNameOfModule->color();
    case TMenuHover::SearchBar: return ui->Panel8->color();
    case TMenuHover::Forgotten: return ui->Panel_color_fogoten->color();
    }
    return {};
}

void Tfrm_MainWindow::BindMenuHover(QWidget* Box, QWidget* SecondBox, TMenuHover Family)
{
    if (!Box)
        return;
    const size_t binding = m_hoverBindings.size();
    m_hoverBindings.push_back({Box, SecondBox, Family});
    QList<QWidget*> controls{Box};
    controls << Box->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // moves without a button held reach the control too
        control->setMouseTracking(true);
        m_hoverBindingOf.insert(control, binding);
        // (only watched controls reach the hook, so a stale entry of a deleted control is never read)
        static_cast<TEventHook*>(m_hoverHook)->Watch(control);
    }
    HighlightMenuBox(Box, nullptr, MenuRestColorOf(Family), ui->Label_module, QString());
}

void Tfrm_MainWindow::RestoreMenuBoxColours()
{
    for (const TMenuHoverBinding& b : m_hoverBindings)
        HighlightMenuBox(b.Box, nullptr, MenuRestColorOf(b.Family), ui->Label_module, QString());
}

void Tfrm_MainWindow::BuildMenuHover()
{
    m_hoverHook = new TEventHook(this, [this](QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::Leave)
            return;
        const auto it = m_hoverBindingOf.constFind(watched);
        if (it == m_hoverBindingOf.constEnd())
            return;
        const TMenuHoverBinding& b = m_hoverBindings[*it];
        // the last event wins: moving over a box or inside it lights it, leaving it rests it
        const QColor colour = type == QEvent::Leave ? MenuRestColorOf(b.Family) : MenuHoverColorOf(b.Family);
        HighlightMenuBox(b.Box, b.SecondBox, colour, ui->Label_module, QString());
    });

    // the left menu: each entry's icon box with its caption box, bound from both sides
    const std::pair<QWidget*, QWidget*> leftMenu[] = {
        {ui->box_menu_companys, ui->box_caption_menu_companys},
        {ui->box_menu_tasks, ui->box_caption_menu_tasks},
        {ui->box_menu_deals, ui->box_caption_menu_deals},
        {ui->box_menu_orders, ui->box_caption_menu_orders},
        {ui->box_menu_doc, ui->box_caption_menu_doc},
        {ui->box_menu_finance, ui->box_caption_menu_finance},
        {ui->box_menu_mails, ui->box_caption_menu_mails},
        {ui->box_menu_analisys, ui->box_caption_menu_analisys},
        {ui->box_menu_service, ui->box_caption_menu_service},
        {ui->box_menu_tel, ui->box_caption_menu_tel},
        {ui->box_menu_message, ui->box_caption_menu_message},
        {ui->box_menu_cloud, ui->box_caption_menu_cloud},
        {ui->box_menu_chat, ui->Button_menu_chat}};
    for (const auto& [icon, caption] : leftMenu) {
        BindMenuHover(icon, caption, TMenuHover::LeftMenu);
        BindMenuHover(caption, icon, TMenuHover::LeftMenu);
    }
    // the menu toggle and the header's boxes take the page's colours
    BindMenuHover(ui->box_menu_list, ui->box_caption_menu_list, TMenuHover::Header);
    BindMenuHover(ui->box_caption_menu_list, ui->box_menu_list, TMenuHover::Header);
    BindMenuHover(ui->box_menu_add, nullptr, TMenuHover::Header);
    BindMenuHover(ui->box_menu_filter, nullptr, TMenuHover::Header);
    // the search bars: the back box, the reload, the searches and the sub-page boxes
    for (QWidget* box : std::initializer_list<QWidget*>{
             ui->box_menu_back, ui->box_menu_refresh, ui->box_menu_search2, ui->box_menu_search3,
             ui->box_menu_search4, ui->box_menu_search4_1, ui->box_menu_search5, ui->box_menu_search5_1,
             ui->box_menu_search6, ui->box_menu_search8, ui->box_menu_tab1, ui->box_menu_tab2, ui->box_menu_tab3,
             ui->box_menu_tab4, ui->box_menu_tab5, ui->box_menu_tab6, ui->box_menu_tab_file, ui->box_menu_chart1,
             ui->box_menu_chart2, ui->box_menu_chart3, ui->box_menu_chart4, ui->box_menu_chart5, ui->box_menu_chart6,
             ui->box_menu_chartCalendar, ui->box_menu_chartFile})
        BindMenuHover(box, nullptr, TMenuHover::SearchBar);
    for (QWidget* box : std::initializer_list<QWidget*>{ui->GroupBoxFogotenCompany, ui->GroupBoxFogotenTask,
                                                        ui->GroupBoxFogotenDeals, ui->GroupBoxFogotenProject})
        BindMenuHover(box, nullptr, TMenuHover::Forgotten);

    // the form's colours of the holders, the way back from the dark scheme
    for (views::ColorBox* holder : {ui->Panel8, ui->Panel_color_button_top2, ui->Panel_color_fogoten, ui->Panel_color_B2})
        m_holderFormColours.insert(holder, holder->color());

    // the left menu's commands that show or hide panels
    using Handler = void (Tfrm_MainWindow::*)();
    const std::pair<QAbstractButton*, Handler> commands[] = {
        {ui->box_menu_list, &Tfrm_MainWindow::Button_menu_listClick},
        {ui->box_caption_menu_list, &Tfrm_MainWindow::Button_menu_listClick},
        {ui->box_menu_chat, &Tfrm_MainWindow::Button_menu_userClick},
        {ui->Button_menu_chat, &Tfrm_MainWindow::Button_menu_userClick},
        {ui->box_menu_back, &Tfrm_MainWindow::box_menu_backClick},
        {ui->box_menu_cloud, &Tfrm_MainWindow::box_menu_cloudClick},
        {ui->box_caption_menu_cloud, &Tfrm_MainWindow::box_menu_cloudClick},
        // "Телефон" opens the softphone, "Сообщение" the messenger (Tfrm_MainWindow_MessengerPage.cpp)
        {ui->box_menu_tel, &Tfrm_MainWindow::dxBarButton131Click},
        {ui->box_caption_menu_tel, &Tfrm_MainWindow::dxBarButton131Click},
        {ui->box_menu_message, &Tfrm_MainWindow::dxBarButton_open_new_messageClick},
        {ui->box_caption_menu_message, &Tfrm_MainWindow::dxBarButton_open_new_messageClick},
        {ui->DockPanelStatusOfTelephoneCloseButton, &Tfrm_MainWindow::DockPanelStatusOfTelephoneClose}};
    for (const auto& [control, handler] : commands)
        connect(control, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
}

void Tfrm_MainWindow::Button_menu_listClick()
{
    ui->LeftMenuPanelCaption->setVisible(ui->LeftMenuPanelCaption->isHidden());
}

void Tfrm_MainWindow::Button_menu_userClick()
{
    ui->ListOfUsers->setVisible(ui->ListOfUsers->isHidden());
}

void Tfrm_MainWindow::box_menu_backClick()
{
    ui->ListOfUsers->setVisible(ui->ListOfUsers->isHidden());
}

void Tfrm_MainWindow::DockPanelStatusOfTelephoneClose()
{
    ui->DockSiteMessage->hide();
}

QString Tfrm_MainWindow::CloudAddress() const
{
    QString address;
    try {
        reg::Registry r(reg::Root::LocalMachine);
        if (r.openKeyReadOnly(HelpKey)) {
            address = r.readString(QStringLiteral("cloud_url")).trimmed();
            r.closeKey();
        }
    } catch (...) {
    }
    return address.isEmpty() ? CloudDefaultAddress : address;
}

void Tfrm_MainWindow::box_menu_cloudClick()
{
    // the desktop's browser opens it; a desktop without one is said so
    const QString address = CloudAddress();
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(address)) && DataModule1)
        DataModule1->ShowInfoMessage(QStringLiteral("Не удалось открыть облачные интерфейсы ") + address
                                     + QStringLiteral(": на компьютере нет программы, которая открывает веб-адреса."));
}
