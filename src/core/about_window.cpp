#include "core/about_window.h"

#include "core/settings.h"

using namespace Qt::StringLiterals;

AboutWindow::AboutWindow(const QString &title, QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"关于"_s);
    ui_.透明标签_开发关键字->setText(title);
    ui_.标签_版本->setText(u"版本：V"_s + appSettings().versionText);
    connect(ui_.按钮1, &QPushButton::clicked, this, &QDialog::accept);
}

void OpenAboutWindow(const QString &title) {
    AboutWindow window(title);
    window.openModal();
}
