#pragma once
#include "platform/form_window.h"
#include "ui_about_window.h"

// 关于: the product title and the version.
class AboutWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit AboutWindow(const QString &title, QWidget *parent = nullptr);
    Ui::AboutWindow &ui() { return ui_; }

  private:
    Ui::AboutWindow ui_;
};

// Opens 关于 modally with the title; returns when it has closed.
void OpenAboutWindow(const QString &title);
