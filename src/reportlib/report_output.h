#pragma once
// Drawing prepared pages: on any painter (preview, printer, PDF, pictures) and as a sheet.

#include "reportlib/report_layout.h"

#include <QImage>

class QPainter;
class QPrinter;

// Draws the page with its top-left corner at the painter's origin; the device's resolution
// turns millimetres into its own units.
void PaintPage(QPainter &painter, const PreparedPage &page);
QImage RenderPageImage(const PreparedPage &page, double dpi);

// Each writes the whole file or, on failure, leaves no file behind; false with *error.
bool WritePdf(const PreparedReport &report, const QString &path, QString *error);
// One PNG per page: the path itself for one page, name_1.png, name_2.png ... for more.
bool WritePictures(const PreparedReport &report, const QString &path, QString *error);
// The texts of every band print on rows of one sheet, placed in columns by their position.
bool WriteExcel(const PreparedReport &report, const QString &path, QString *error);
// Sends every page to the printer, each on paper of its own size.
bool PrintPages(const PreparedReport &report, QPrinter &printer, QString *error);
