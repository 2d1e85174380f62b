#pragma once
// Print mode 2: the template's text beside a live preview of it filled with this report's
// variables and data sets. Only a template that reads back without errors can be saved.

#include "reportlib/report_data.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TemplateEditorWindow : public QDialog {
    Q_OBJECT
  public:
    TemplateEditorWindow(const QString &path, const QByteArray &text, const ReportData &data,
                         QWidget *parent = nullptr);

    // Reads the text again and redraws the preview; false (and the reason shown) on an error.
    bool Refresh();
    // Writes the text over the template file; false when it has errors or cannot be written.
    bool Save();
    bool modified() const;
    QString status() const;
    QPlainTextEdit *source() const { return source_; }

  protected:
    void done(int result) override;

  private:
    QString path_;
    const ReportData &data_;
    QPlainTextEdit *source_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *page_ = nullptr;
    QPushButton *save_ = nullptr;
    QTimer *timer_ = nullptr;
};
