#pragma once
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "ui_main_window.h"

#include <QMainWindow>
#include <map>

class QAction;
class QListWidget;

// The main window "岚溪门诊处方系统": the main menu and the roll-up menu 卷帘式菜单1, both built
// from the command table of main_menu.h. It lives until the program ends; closing it ends the
// program.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    Ui::MainWindow &ui() { return ui_; }

    // The main-menu action of an item word; null when there is none.
    QAction *menuAction(const QString &word) const;
    QListWidget *rollUpList(int group) const;
    // The roll-up event: (group, item), both from 0.
    void onRollUpItem(int group, int item);
    // Enables the items whose windows are registered (called before a menu shows).
    void refreshCommands();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void buildMenus();
    void buildRollUp();
    void placeExpertPicture();

    Ui::MainWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    std::map<QString, QAction *> actions_;
    std::vector<QListWidget *> rollUpLists_;
};

// Creates and shows the main window (not modal); it deletes itself when closed.
MainWindow *OpenMainWindow();
// The main window the login opened, or null.
MainWindow *CurrentMainWindow();
