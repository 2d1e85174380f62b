#include "core/main_window.h"

#include "core/config.h"
#include "core/db_routines.h"
#include "core/main_menu.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

QPointer<MainWindow> &TheMainWindow() {
    static QPointer<MainWindow> window;
    return window;
}

QSize ScreenSize(const QWidget *widget) {
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The centre picture: the clinic's name on a quiet panel.
QPixmap ExpertPicture(const QString &title) {
    QPixmap picture(420, 200);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(2, 2, 416, 196), 16, 16);
    QLinearGradient fill(0, 0, 0, 200);
    fill.setColorAt(0, QColor(0xEA, 0xF3, 0xFB));
    fill.setColorAt(1, QColor(0xC9, 0xDF, 0xF3));
    p.fillPath(panel, fill);
    p.setPen(QPen(QColor(0x8F, 0xB7, 0xDD), 2));
    p.drawPath(panel);
    QFont font = p.font();
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x5F, 0x9F));
    p.drawText(QRectF(0, 40, 420, 70), Qt::AlignCenter, title);
    font.setPixelSize(16);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(0x4A, 0x6A, 0x8A));
    p.drawText(QRectF(0, 115, 420, 40), Qt::AlignCenter, u"中西医结合 · 门诊处方管理"_s);
    return picture;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"岚溪门诊处方系统"_s);
    TheMainWindow() = this;
    ConnectWindowDatabase(conn_, rs_);
    UpgradeSchema(conn_);
    setWindowTitle(u"岚溪中西医诊所处方系统 V"_s + appSettings().versionText);
    int mode = ToInt(ReadIniValue(ConfigPath(), u"系统设置"_s, u"打印模式"_s));
    appSettings().printMode = mode >= 0 && mode <= 2 ? mode : 0;

    buildMenus();
    buildRollUp();
    ui_.卷帘式菜单1->setGeometry(2, 2, 200, ScreenSize(this).height() - 100);
    ui_.图片框_专家->setPixmap(ExpertPicture(u"岚溪中西医诊所"_s));
    ui_.图片框_专家->resize(420, 200);
    refreshCommands();
    placeExpertPicture();
}

MainWindow::~MainWindow() {
    CloseWindowDatabase(conn_, rs_);
    if (TheMainWindow() == this) TheMainWindow() = nullptr;
}

void MainWindow::buildMenus() {
    QMenu *menu = nullptr;
    QString current;
    for (const MenuCommand &command : MainMenuCommands()) {
        if (!menu || command.menu != current) {
            current = command.menu;
            menu = ui_.菜单栏->addMenu(current);
            menu->setObjectName(u"菜单_"_s + current);
            connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshCommands);
        } else if (command.separatorBefore) {
            menu->addSeparator();
        }
        QAction *action = menu->addAction(command.word);
        action->setObjectName(command.word);
        const QString word = command.word;
        connect(action, &QAction::triggered, this, [word] { RunHandler([&] { RunMenuCommand(word); }); });
        actions_[word] = action;
    }
}

void MainWindow::buildRollUp() {
    // Designer leaves one empty page in a fresh tool box.
    while (ui_.卷帘式菜单1->count() > 0) {
        QWidget *page = ui_.卷帘式菜单1->widget(0);
        ui_.卷帘式菜单1->removeItem(0);
        delete page;
    }
    const auto &groups = RollUpGroups();
    for (int g = 0; g < int(groups.size()); ++g) {
        auto *list = new QListWidget;
        list->setObjectName(u"卷帘式菜单1_"_s + groups[size_t(g)].title);
        list->setFrameShape(QFrame::NoFrame);
        list->addItems(groups[size_t(g)].words);
        connect(list, &QListWidget::itemClicked, this,
                [this, g, list](QListWidgetItem *item) { RunHandler([&] { onRollUpItem(g, list->row(item)); }); });
        ui_.卷帘式菜单1->addItem(list, groups[size_t(g)].title);
        rollUpLists_.push_back(list);
    }
    connect(ui_.卷帘式菜单1, &QToolBox::currentChanged, this, &MainWindow::refreshCommands);
}

QAction *MainWindow::menuAction(const QString &word) const {
    auto it = actions_.find(word);
    return it == actions_.end() ? nullptr : it->second;
}

QListWidget *MainWindow::rollUpList(int group) const {
    return group >= 0 && group < int(rollUpLists_.size()) ? rollUpLists_[size_t(group)] : nullptr;
}

void MainWindow::onRollUpItem(int group, int item) {
    const QString word = RollUpWord(group, item);
    if (!word.isEmpty()) RunMenuCommand(word);
}

void MainWindow::refreshCommands() {
    for (auto &[word, action] : actions_)
        action->setEnabled(MenuCommandAvailable(word));
    for (QListWidget *list : rollUpLists_) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const Qt::ItemFlags flags = item->flags();
            item->setFlags(MenuCommandAvailable(item->text()) ? flags | Qt::ItemIsEnabled
                                                              : flags & ~Qt::ItemIsEnabled);
        }
    }
}

void MainWindow::closeEvent(QCloseEvent *event) {
    event->accept();
    RunHandler([] { EndProgram(0); });
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    placeExpertPicture();
}

void MainWindow::placeExpertPicture() {
    const QSize screen = ScreenSize(this);
    QLabel *picture = ui_.图片框_专家;
    picture->move((screen.width() - picture->width()) / 2 + ui_.卷帘式菜单1->width() / 2,
                  (screen.height() - picture->height()) / 2);
}

MainWindow *OpenMainWindow() {
    auto *window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

MainWindow *CurrentMainWindow() {
    return TheMainWindow();
}
