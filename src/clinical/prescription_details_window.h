#pragma once
// 处方详情: one saved visit, read-only: the patient, the time, the diagnosis and symptoms, every
// drug line and every service line with their totals.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_prescription_details_window.h"

#include <QString>

// The visit 编号 as text, stored by the diagnosis records window before it opens the window.
QString &prescriptionDetailsVisitId();

class PrescriptionDetailsWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit PrescriptionDetailsWindow(const QString &visitId = prescriptionDetailsVisitId(),
                                       QWidget *parent = nullptr);
    ~PrescriptionDetailsWindow() override;
    Ui::PrescriptionDetailsWindow &ui() { return ui_; }

  private:
    Ui::PrescriptionDetailsWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
};

// Stores the id and opens the window modally.
int OpenPrescriptionDetails(const QString &visitId);
