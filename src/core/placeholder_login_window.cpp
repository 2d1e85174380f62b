/*
 * Builds a small fixed dialog from the login request: logo, product title and a note stacked above
 * one close button. The constructor does all the work, and its single connection rejects the
 * dialog, so nothing here reports a login.
 */
#include "core/placeholder_login_window.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderLoginWindow::PlaceholderLoginWindow(const LoginRequest &request, QWidget *parent)
    : FormWindow(parent) {
    setObjectName(QStringLiteral("PlaceholderLoginWindow"));
    setWindowTitle(request.productTitle);
    auto *layout = new QVBoxLayout(this);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("标签_标志"));
    QPixmap picture;
    // Logo bytes that do not decode, empty ones included, leave the label blank and the window
    // still opens.
    if (picture.loadFromData(request.logo)) logo->setPixmap(picture);
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto *title = new QLabel(request.productTitle, this);
    title->setObjectName(QStringLiteral("标签_标题"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *note = new QLabel(QStringLiteral("登录窗口在此打开。"), this);
    note->setObjectName(QStringLiteral("标签_说明"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("按钮_关闭"));
    // A push button in a dialog is auto-default, so without this Enter would close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignCenter);
    resize(360, 260);
}
